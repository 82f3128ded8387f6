// What a blocks comparison leaves: blocks.csv and comparison.json in the
// output folder, the chart when asked, and the summary on standard
// output, all through the results tool's writers, so that
// ulvane-yelb-results prints the same summary from the files.
#pragma once

#include <ostream>
#include <string>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"

namespace compare::blocks {

// Writes blocks.csv, latency.csv (with latency figures) and
// comparison.json into the folder out_folder, the summary on out and,
// when svg names a file, the chart; false after telling what could not
// be written.
// Writes blocks.csv, latency.csv (with latency figures) and
// comparison.json as they stand, each to a new name moved over the old,
// so that a reader, or a job killed meanwhile, finds the last whole file;
// false after telling what could not be written.
bool write_files(const results::blocks::BlocksComparison& comparison,
                 const results::blocks::BlocksAnalysis& analysis, const std::string& out_folder,
                 std::ostream& err);

bool write_outputs(const results::blocks::BlocksComparison& comparison,
                   const std::string& out_folder, const std::string& svg, std::ostream& out,
                   std::ostream& err);

}  // namespace compare::blocks
