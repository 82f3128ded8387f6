// The chart of a paired-blocks comparison: each headline figure's ratio to
// the reference with its simultaneous interval, a forest plot, as a
// standalone SVG document.
#pragma once

#include <ostream>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

// A legend of the directories (with their environments), then one row per
// headline figure and directory beside the reference: the figure's name,
// a dot at the ratio (class "ratio") and a bar over its interval (class
// "interval") on a logarithmic axis with a line at no change (class
// "no-change") and, with a margin, a band over +-M (class "margin"), and
// the ratio, bounds and verdict in words. A figure with too few rounds, or
// whose numbers cannot be drawn, says so in place of its dot and bar.
void write_forest_svg(std::ostream& out, const BlocksComparison& comparison,
                      const BlocksAnalysis& analysis);

}  // namespace results::blocks
