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
// comparison.json as they stand, each to a new name moved over the old,
// so that a reader, or a job killed meanwhile, finds the last whole file;
// false after telling what could not be written.
bool write_files(const results::blocks::BlocksComparison& comparison,
                 const results::blocks::BlocksAnalysis& analysis, const std::string& out_folder,
                 std::ostream& err);

// What a job's comparison keeps current in the output folder after every
// round, at a cost that grows with the round, not with the comparison:
// blocks.csv grows by the rows measured since (written whole again when
// rows were dropped), latency.csv is replaced when its rows changed, and
// comparison.json is replaced, without what its reader recomputes (the
// stalls, drifts and stragglers wait for the last write).
class CurrentFiles {
 public:
  explicit CurrentFiles(std::string folder) : folder_(std::move(folder)) {}
  void update(const results::blocks::BlocksComparison& comparison);

 private:
  std::string folder_;
  std::size_t blocks_ = 0;  // rows of blocks.csv written, 0 before the first write
  std::size_t latency_ = 0;
  std::size_t host_latency_ = 0;
};

// Writes the files (write_files) into out_folder, the summary on out and,
// when svg names a file, the chart; false after telling what could not
// be written.
bool write_outputs(const results::blocks::BlocksComparison& comparison,
                   const std::string& out_folder, const std::string& svg, std::ostream& out,
                   std::ostream& err);

}  // namespace compare::blocks
