// What a blocks comparison leaves: blocks.csv and comparison.json in the
// output folder, the chart when asked, and the summary on standard
// output, all through the results tool's writers, so that
// ulvane-yelb-results prints the same summary from the files.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>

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

// The files as they stand, kept current from round to round at a cost
// that grows with the round, not with the comparison: blocks.csv is
// written whole the first time (and again when rows were dropped) and
// then grows by the rows measured since, latency.csv is replaced when its
// rows changed, and comparison.json every time, with the analysis given
// (between the rounds of a job's comparison, none: its reader recomputes
// the stalls, drifts and stragglers). A file is replaced as write_files
// says. False after telling err what could not be written; what was not
// is written whole the next time.
class CurrentFiles {
 public:
  explicit CurrentFiles(std::string folder) : folder_(std::move(folder)) {}
  bool update(const results::blocks::BlocksComparison& comparison,
              const results::blocks::BlocksAnalysis& analysis, std::ostream& err);

 private:
  std::string folder_;
  std::optional<std::size_t> blocks_;  // rows of blocks.csv written; none before the first write
  std::optional<std::pair<std::size_t, std::size_t>> latency_;  // latency.csv's rows, host rows
};

// Writes the files (write_files) into out_folder, the summary on out and,
// when svg names a file, the chart; false after telling what could not
// be written.
bool write_outputs(const results::blocks::BlocksComparison& comparison,
                   const std::string& out_folder, const std::string& svg, std::ostream& out,
                   std::ostream& err);

}  // namespace compare::blocks
