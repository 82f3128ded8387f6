// A grouped bar chart of the main figures as a standalone SVG document.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

// One panel per test, each with a "single thread" and an "overall" group of
// rate bars, one bar (class "bar") per run and one colour per run, in the
// report's units: files/sec for file handling, MB/sec for transfers. A run
// that lacks a figure, or whose figure is not finite, gets a note instead.
void write_svg(std::ostream& out, const std::vector<Run>& runs);

}  // namespace results
