// The summary of a paired-blocks comparison, the same whether the
// comparison program prints it as it ends or the results tool prints it
// again from the comparison's files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"
#include "results/writing/blocks_words.hpp"

namespace results::blocks {

// The groups with their environments, how the figures were estimated
// (method, number of figures, alpha, Bonferroni), a line for a signal
// that stopped the comparison and for each first stage that overran its
// share of the time, then one row per headline figure and directory:
// test, scope, unit, groups, rounds, ratio, low, high and verdict (a
// figure without an estimate gets its rounds, "-" in place of its numbers
// and missing_cell), then the stalls line.
void write_blocks_summary(std::ostream& out, const BlocksComparison& comparison,
                          const BlocksAnalysis& analysis);

}  // namespace results::blocks
