// The summary of a paired-blocks comparison, the same whether the
// comparison program prints it as it ends or the results tool prints it
// again from the comparison's files.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

// The groups with their environments, how the figures were estimated
// (method, number of figures, alpha, Bonferroni), a line for a signal
// that stopped the comparison and for each first stage that overran its
// share of the time, then one row per headline figure and directory:
// test, scope, unit, groups, rounds, ratio, low, high and verdict (a
// figure without an estimate gets its rounds, "-" in place of its numbers
// and missing_cell), then the stalls line.
void write_blocks_summary(std::ostream& out, const BlocksComparison& comparison);

// Every figure's estimate, worked out once from the comparison's blocks
// and looked up by figure and directory (the summary and the chart).
class EstimateIndex {
 public:
  explicit EstimateIndex(const BlocksComparison& comparison);
  // Nothing for a figure without an estimate.
  const FigureEstimate* find(Test test, Scope scope, const std::string& directory) const;
  const std::vector<FigureEstimate>& all() const { return estimates_; }

 private:
  std::vector<FigureEstimate> estimates_;
  std::map<std::tuple<Test, Scope, std::string>, const FigureEstimate*> found_;
};

// What a figure without an estimate says instead of a verdict: "not
// started: ..." or "cut short: ..." when the time budget ended it, else
// "too few rounds (20 needed)".
std::string missing_cell(const BlocksComparison& comparison, Test test, Scope scope);

// "Stalls (rounds in which a block took over 5 times its figure's median
// there): [1] 0, [2] 3.", counted from the blocks.
std::string stalls_line(const BlocksComparison& comparison);

// The verdict's word: "higher", "lower", "equal" or "undecided".
const char* verdict_word(Verdict verdict);

// "higher", "lower", "equal", or "undecided: +-3.1% reached, about 40 s
// more" (the time from the rounds that would settle it, when known), or
// "undecided: the interval lies beyond the range of numbers".
std::string verdict_cell(const Estimate& estimate, double seconds_per_round);

// A ratio or a bound: 3 decimals, or 3 significant digits when that would
// show a positive value as 0.000 or make a cell long; "-" when not finite.
std::string ratio_text(double value);

// ratio_text of one of the estimate's numbers, "-" for all of them when the
// estimate has no finite interval.
std::string bounded_text(const Estimate& estimate, double value);

// A duration for people: "40 s", "12 min", "2.5 h".
std::string duration_text(double seconds);

}  // namespace results::blocks
