// The comparison's model filled from what was measured, written through
// the results tool's writers into files that refuse links.
#include "comparing/blocks/blocks_output.hpp"
#include "comparing/messages.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "comparing/file_moves.hpp"
#include "results/model/blocks_comparison.hpp"
#include "results/model/printable.hpp"
#include "results/writing/blocks_files.hpp"
#include "results/writing/blocks_summary.hpp"
#include "results/writing/forest_svg.hpp"
#include "results/writing/latency_files.hpp"
#include "results/writing/latency_summary.hpp"

namespace compare::blocks {

namespace {

// A failure is told here, on err, so callers only pass the false on and need not print again.
bool write_file(const std::string& path, const std::string& text, std::ostream& err) {
  if (std::string problem = write_regular_file(path, text); !problem.empty()) {
    err << program_name() << ": " << results::printable(path) << ": " << problem << '\n';
    return false;
  }
  return true;
}

// The file written under a new name in the folder, then moved over name.
bool replace_file(const std::string& folder, const char* name, const std::string& text,
                  std::ostream& err) {
  const std::string path = folder + "/" + name;
  // The new file sits in the same folder as its target, so the rename stays within one directory;
  // blocks.csv is first written as .blocks.csv.new.
  const std::string fresh = folder + "/." + name + ".new";
  if (!write_file(fresh, text, err)) return false;
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    // The message is built before the unlink below, which could overwrite errno.
    err << program_name() << ": " << results::printable(path) << ": " << std::strerror(errno)
        << '\n';
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool CurrentFiles::update(const results::blocks::BlocksComparison& comparison,
                          const results::blocks::BlocksAnalysis& analysis, std::ostream& err) {
  // The same flag goes to the whole write and to the appended rows, so both are asked for the same
  // row form.
  const bool clients = comparison.processes > 0;
  bool ok = true;
  // With 120 rows written, a comparison of 150 appends rows 120 to 149, one of 100 is rewritten
  // whole, and one of 120 leaves the file alone.
  if (!blocks_ || comparison.blocks.size() < *blocks_) {
    std::ostringstream csv;
    results::blocks::write_blocks_csv(csv, comparison.blocks, clients);
    const bool written = replace_file(folder_, "blocks.csv", csv.str(), err);
    blocks_ = written ? std::optional(comparison.blocks.size()) : std::nullopt;
    ok = written && ok;
  } else if (comparison.blocks.size() > *blocks_) {
    std::ostringstream rows;
    for (std::size_t i = *blocks_; i < comparison.blocks.size(); i++)
      results::blocks::write_blocks_csv_row(rows, comparison.blocks[i], clients);
    const std::string text = rows.str();
    const std::string path = folder_ + "/blocks.csv";
    // Without O_CREAT a file that has gone missing makes the open fail, as does a link at that
    // name through O_NOFOLLOW; the append then counts as failed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    bool whole = fd >= 0;
    // A write may take only part of the text: if 600 of 1000 bytes go through, the next turn
    // writes the remaining 400 from offset 600.
    for (std::size_t at = 0; whole && at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n <= 0) whole = false;
      at += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (fd >= 0) ::close(fd);
    if (!whole) err << program_name() << ": " << results::printable(path) << ": cannot append\n";
    // A failed append may have left part of a row behind, so the count is forgotten and the next
    // update replaces the file instead of appending after it.
    blocks_ = whole ? std::optional(comparison.blocks.size()) : std::nullopt;
    ok = whole && ok;
  }
  const std::pair<std::size_t, std::size_t> latency{comparison.latency.size(),
                                                    comparison.host_latency.size()};
  // An empty latency_ differs from every pair, so the first update with latency measured writes
  // the file even when it has no rows. Later changes are noticed by the two row counts alone.
  if (comparison.latency_measured && latency_ != latency) {
    std::ostringstream rows;
    results::latency::write_latency_csv(rows, comparison.latency, comparison.host_latency, clients);
    const bool written = replace_file(folder_, "latency.csv", rows.str(), err);
    if (written) latency_ = latency;
    ok = written && ok;
  }
  std::ostringstream json;
  results::blocks::write_comparison_json(json, comparison, analysis);
  // The call stands before ok, so comparison.json is replaced even when an earlier file failed.
  return replace_file(folder_, "comparison.json", json.str(), err) && ok;
}

bool write_files(const results::blocks::BlocksComparison& comparison,
                 const results::blocks::BlocksAnalysis& analysis, const std::string& out_folder,
                 std::ostream& err) {
  // A new CurrentFiles has no count of rows written, so blocks.csv is replaced whole, never
  // appended to.
  CurrentFiles fresh(out_folder);
  return fresh.update(comparison, analysis, err);
}

bool write_outputs(const results::blocks::BlocksComparison& comparison,
                   const std::string& out_folder, const std::string& svg, std::ostream& out,
                   std::ostream& err) {
  // One analysis serves the files, both summaries and the chart, so they all draw on the same
  // results.
  const results::blocks::BlocksAnalysis analysis = results::blocks::analyse(comparison);
  bool ok = write_files(comparison, analysis, out_folder, err);
  results::blocks::write_blocks_summary(out, comparison, analysis);
  results::latency::write_latency_summary(out, comparison, analysis);
  if (!svg.empty()) {
    std::ostringstream chart;
    results::blocks::write_forest_svg(chart, comparison, analysis);
    // The chart goes straight to its path, without the temporary name and rename, and is attempted
    // even if the files before it failed.
    ok = write_file(svg, chart.str(), err) && ok;
  }
  return ok;
}

}  // namespace compare::blocks
