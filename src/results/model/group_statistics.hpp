// Per figure and group: the summary of the group's runs and, for every
// group that has a reference group (see comparison_references), whether it
// differs from it, corrected for the number of figures tested.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "results/model/group.hpp"
#include "results/model/hodges_lehmann.hpp"
#include "results/model/mann_whitney.hpp"
#include "results/model/multiple_testing.hpp"
#include "results/model/summary.hpp"

namespace results {

inline constexpr double default_alpha = 0.05;

// not_tested: a figure that gets no verdict (a time, which tells what its
// rate tells).
enum class Verdict { higher, lower, no_difference, too_few_runs, not_tested };

struct Difference {
  std::size_t reference;  // the group compared with, by index
  double change_percent;  // of the median, relative to the reference's; NaN if that is 0
  UTest test;             // the reference against this group
  double smallest_p;      // the smallest p these group sizes can give
  double p_corrected;     // the p the verdict is taken on: raw, or adjusted over the family
  Verdict verdict;
  std::size_t runs_needed;  // per group, for Verdict::too_few_runs
  // This group's runs relative to the reference's, with an interval at the
  // correction's first threshold (alpha / m under Holm, alpha without):
  // for figures that get a verdict, when every value is positive.
  std::optional<RatioEstimate> ratio;
};

struct GroupFigure {
  std::optional<Summary> summary;        // none when the group lacks the figure
  std::optional<Difference> difference;  // none without a reference, or when either lacks it
};

struct FigureStatistics {
  FigureKey key;
  std::vector<GroupFigure> groups;  // in the order of the groups
};

// Which figures get a verdict, and at what level. The family is every
// difference of a figure that gets one; Holm holds the chance of any false
// verdict among them at alpha.
struct TestPlan {
  double alpha = default_alpha;
  Correction correction = Correction::holm;
  bool (*gets_verdict)(const FigureKey& key) = gets_verdict_by_default;

  // Every rate and ratio; times carry the same information as their rate.
  static bool gets_verdict_by_default(const FigureKey& key) {
    return key.quantity != Quantity::seconds;
  }
};

// Only finite values count: a run whose figure is inf or nan adds nothing.
// Sorted by key; linear in the figures after one sort.
std::vector<FigureStatistics> group_statistics(const std::vector<Group>& groups,
                                               const TestPlan& plan);
inline std::vector<FigureStatistics> group_statistics(const std::vector<Group>& groups,
                                                      double alpha) {
  return group_statistics(groups, TestPlan{alpha});
}

// How many differences got a verdict (or too few runs): the family's size.
std::size_t family_size(const std::vector<FigureStatistics>& statistics);

// "higher", "lower", "no significant difference", "too few runs", "".
std::string_view verdict_name(Verdict verdict);

}  // namespace results
