// A grouped bar chart of the main figures as a standalone SVG document.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "results/model/group.hpp"

namespace results {

// One panel per test, each with a "single thread" and an "overall" group of
// rate bars (for MPI runs "process 0 alone", "all processes: sum of rates"
// and "all processes: aggregate"), one bar (class "bar") per group of runs and one colour per
// group, at the group's median, with a whisker (class "whisker") from its
// minimum to its maximum when it has several runs. Values are in the
// report's units, MB/sec or files/sec, scaled per panel (GB/sec, thousand
// files/sec) when large; hover texts give them as the report printed them.
// A group that lacks a figure, or none of whose figures can be drawn, gets
// "n/a" in place of its bar. A figure that cannot be drawn (negative, not
// finite, or absurdly large) is left out of its group's bar and named under
// the chart, so every coordinate is finite and every size non-negative.
void write_svg(std::ostream& out, const std::vector<Group>& groups);

// One line for each figure the chart leaves out, saying which and why.
std::vector<std::string> undrawable_figures(const std::vector<Group>& groups);

}  // namespace results
