// A comparison by paired short blocks: the same refusals as the whole-run
// comparison, then every figure's blocks measured in this process, the
// table and settings written to the output folder, and the summary.
#pragma once

#include <ostream>

#include "comparing/blocks/clients.hpp"
#include "comparing/options.hpp"

namespace compare::blocks {

// Returns the exit status: 0 when every figure was measured (or ended by
// the time budget), 1 when a call in a block failed, 2 when refused before
// measuring anything, 128 + the signal when a signal ended it. With
// clients, this is process 0 of an MPI job whose every process is a
// client (clients.hpp): one-client and all-clients figures, the files
// kept current after every round.
int run_blocks_comparison(const Options& options, std::ostream& out, std::ostream& err,
                          bool err_is_terminal, Clients* clients = nullptr);

}  // namespace compare::blocks
