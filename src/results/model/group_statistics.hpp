// Per figure and group: the summary of the group's runs and, for every
// group after the first, whether it differs from the first.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "results/model/group.hpp"
#include "results/model/mann_whitney.hpp"
#include "results/model/summary.hpp"

namespace results {

inline constexpr double default_alpha = 0.05;

enum class Verdict { higher, lower, no_difference, too_few_runs };

struct Difference {
  double change_percent;  // of the median, relative to the first group's; NaN if that is 0
  UTest test;             // the first group against this one
  Verdict verdict;
  std::size_t runs_needed;  // per group, for Verdict::too_few_runs
};

struct GroupFigure {
  std::optional<Summary> summary;        // none when the group lacks the figure
  std::optional<Difference> difference;  // none for the first group or a lacking one
};

struct FigureStatistics {
  FigureKey key;
  std::vector<GroupFigure> groups;  // in the order of the groups
};

// Only finite values count: a run whose figure is inf or nan adds nothing.
// Sorted by key; linear in the figures after one sort.
std::vector<FigureStatistics> group_statistics(const std::vector<Group>& groups, double alpha);

// "higher", "lower", "no significant difference", "too few runs".
std::string_view verdict_name(Verdict verdict);

}  // namespace results
