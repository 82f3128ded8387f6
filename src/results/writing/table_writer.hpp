// The default output for single runs: the runs side by side, one row per
// figure.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "results/model/figure.hpp"
#include "results/writing/text_grid.hpp"

namespace results {

// A legend of the runs, then a table aligned for a terminal: test, scope,
// quantity, unit, one column per run and, for every run after the first,
// the ratio of its value to the first run's. "-" marks a figure a run lacks
// or a ratio that cannot be formed. n log n in the number of figures.
void write_table(std::ostream& out, const std::vector<Run>& runs);

// How the table names the single scope for these runs: "single", or for
// MPI runs, whose baseline is process 0 running alone, "process 0 alone"
// ("single / process 0 alone" when both kinds are shown).
std::string single_scope_caption(const std::vector<const Run*>& runs);

// The cells that name a figure: test, scope ("thread 3", the single scope
// as single_name), quantity, unit.
GridRow key_cells(const FigureKey& key, const std::string& single_name);

}  // namespace results
