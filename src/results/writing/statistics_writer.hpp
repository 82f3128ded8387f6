// The output for groups of runs: per figure and group, n, centre and
// spread, and for every group with a reference its change against it with
// the Mann-Whitney U test's p, corrected p, the Hodges-Lehmann ratio with
// its interval, and verdict.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "results/model/group.hpp"
#include "results/model/group_statistics.hpp"

namespace results {

// A legend of the groups (with their references and environments), a line
// on the test and its correction, then one row per figure and group: test,
// scope, quantity, unit, group, n, median, minimum, maximum, mean, sd (all
// in the figure's unit), cv %, change % of the median, p, corrected p,
// ratio, low, high and verdict.
void write_statistics(std::ostream& out, const std::vector<Group>& groups,
                      const std::vector<FigureStatistics>& statistics, const TestPlan& plan);

// "  [2] runs/tmpfs: 5 runs, 1 thread (against [1])" and, when recorded,
// an indented line of its environment.
void write_group_list(std::ostream& out, const std::vector<Group>& groups);

// One group of that list: "  [N] CAPTION" (the caption already printable)
// and, when given, the indented line of its environment.
void write_group_entry(std::ostream& out, std::size_t number, const std::string& caption,
                       const Environment* environment);

// The cells ratio, low and high: three decimals, "-" for what is unknown
// (an interval the runs are too few to reach, a value that is not positive).
std::vector<std::string> ratio_cells(const Difference& difference);

// The verdict's cell: "higher", ..., "too few runs: N per group needed".
std::string verdict_cell(const Difference& difference);

}  // namespace results
