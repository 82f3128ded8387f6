// The time and zone a results file's name carries.
#pragma once

#include <optional>
#include <string_view>

#include "results/model/figure.hpp"

namespace results {

// From a path whose last component reads
// "results_ulvane_yelb_mac @ ZONE time Www Mmm dd hh:mm:ss yyyy\n.txt"
// (the newline may be missing), or the same with "mpi" for "mac" (the MPI
// program's files); nothing for any other name.
std::optional<RunStamp> parse_results_name(std::string_view path);

}  // namespace results
