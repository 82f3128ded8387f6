// The summary of a paired-blocks comparison, the same whether the
// comparison program prints it as it ends or the results tool prints it
// again from the comparison's files.
#pragma once

#include <ostream>
#include <string>

#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

// The groups with their environments, how the figures were estimated
// (method, number of figures, alpha, Bonferroni), a line for a signal
// that stopped the comparison and for each first stage that overran its
// share of the time, then one row per headline figure and directory:
// test, scope, unit, groups, rounds, ratio, low, high and verdict. A figure
// with too few rounds gets its rounds and "-" in place of its estimate.
void write_blocks_summary(std::ostream& out, const BlocksComparison& comparison);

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
