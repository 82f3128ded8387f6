// The default output: the runs side by side, one row per figure.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

// A legend of the runs, then a table aligned for a terminal: test, scope,
// quantity, unit, one column per run and, for every run after the first,
// the ratio of its value to the first run's. "-" marks a figure a run lacks
// or a ratio that cannot be formed.
void write_table(std::ostream& out, const std::vector<Run>& runs);

}  // namespace results
