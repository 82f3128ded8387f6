// A whole comparison: checks, runs in order, results moved into the output
// folder, environments recorded, and the summary.
#pragma once

#include <ostream>

#include "comparing/options.hpp"

namespace compare {

// Runs the comparison; returns the exit status: 0 when every run succeeded,
// 1 when one failed, 2 when refused before running anything, 128 + the
// signal when a signal ended it.
int run_comparison(const Options& options, std::ostream& out, std::ostream& err,
                   bool err_is_terminal);

}  // namespace compare
