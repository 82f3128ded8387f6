// How tables and charts name a run.
#pragma once

#include <string>

#include "results/model/figure.hpp"

namespace results {

// "2026-12-14 05:43:19 UTC, 2 threads", or the file's base name when its
// name carries no time; printable, on one line.
std::string run_label(const Run& run);

}  // namespace results
