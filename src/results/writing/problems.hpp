// Problems with input files, one line each on standard error.
#pragma once

#include <ostream>

#include "results/reading/load.hpp"

namespace results {

// "FILE:LINE: reason" per line problem, "FILE: reason" per file problem,
// with the name escaped so that every problem stays on one line.
void print_problems(std::ostream& out, const LoadedFile& file);

}  // namespace results
