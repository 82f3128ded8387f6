// A comparison by paired short blocks: the same refusals as the whole-run
// comparison, then every figure's blocks measured in this process, the
// table and settings written to the output folder, and the summary.
#pragma once

#include <ostream>

#include "comparing/options.hpp"

namespace compare::blocks {

// Returns the exit status: 0 when every figure was measured (or ended by
// the time budget), 1 when a call in a block failed, 2 when refused before
// measuring anything, 128 + the signal when a signal ended it.
int run_blocks_comparison(const Options& options, std::ostream& out, std::ostream& err,
                          bool err_is_terminal);

}  // namespace compare::blocks
