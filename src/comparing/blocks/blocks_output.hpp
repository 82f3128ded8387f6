// What a blocks comparison leaves: blocks.csv and comparison.json in the
// output folder, the chart when asked, and the summary on standard
// output, all through the results tool's writers, so that
// ulvane-yelb-results prints the same summary from the files.
#pragma once

#include <ostream>
#include <string>

#include "results/model/blocks_comparison.hpp"

namespace compare::blocks {

// Writes blocks.csv, latency.csv (with latency figures) and
// comparison.json into the folder out_folder, the summary on out and,
// when svg names a file, the chart; false after telling what could not
// be written.
bool write_outputs(const results::blocks::BlocksComparison& comparison,
                   const std::string& out_folder, const std::string& svg, std::ostream& out,
                   std::ostream& err);

}  // namespace compare::blocks
