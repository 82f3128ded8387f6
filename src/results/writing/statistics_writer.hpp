// The output for groups of runs: per figure and group, n, centre and
// spread, and for every group after the first its change against the
// first with the Mann-Whitney U test's verdict.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/group.hpp"
#include "results/model/group_statistics.hpp"

namespace results {

// A legend of the groups, a line on the test, then one row per figure and
// group: test, scope, quantity, unit, group, n, median, minimum, maximum,
// mean, sd (all in the figure's unit), cv %, change % of the median,
// p-value and verdict.
void write_statistics(std::ostream& out, const std::vector<Group>& groups,
                      const std::vector<FigureStatistics>& statistics, double alpha);

}  // namespace results
