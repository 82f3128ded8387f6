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
  const std::string fresh = folder + "/." + name + ".new";
  if (!write_file(fresh, text, err)) return false;
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    err << program_name() << ": " << results::printable(path) << ": " << std::strerror(errno)
        << '\n';
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool write_files(const results::blocks::BlocksComparison& comparison,
                 const results::blocks::BlocksAnalysis& analysis, const std::string& out_folder,
                 std::ostream& err) {
  bool ok = true;
  std::ostringstream csv;
  results::blocks::write_blocks_csv(csv, comparison.blocks, comparison.processes > 0);
  ok = replace_file(out_folder, "blocks.csv", csv.str(), err) && ok;
  if (comparison.latency_measured) {
    std::ostringstream rows;
    results::latency::write_latency_csv(rows, comparison.latency, comparison.host_latency,
                                        comparison.processes > 0);
    ok = replace_file(out_folder, "latency.csv", rows.str(), err) && ok;
  }
  std::ostringstream json;
  results::blocks::write_comparison_json(json, comparison, analysis);
  ok = replace_file(out_folder, "comparison.json", json.str(), err) && ok;
  return ok;
}

void CurrentFiles::update(const results::blocks::BlocksComparison& comparison) {
  // What cannot be written now is written whole the next time, and at
  // the end, where a failure is told.
  std::ostringstream quiet;
  const bool clients = comparison.processes > 0;
  if (blocks_ == 0 || comparison.blocks.size() < blocks_) {
    std::ostringstream csv;
    results::blocks::write_blocks_csv(csv, comparison.blocks, clients);
    blocks_ = replace_file(folder_, "blocks.csv", csv.str(), quiet) ? comparison.blocks.size() : 0;
  } else if (comparison.blocks.size() > blocks_) {
    std::ostringstream rows;
    for (std::size_t i = blocks_; i < comparison.blocks.size(); i++)
      results::blocks::write_blocks_csv_row(rows, comparison.blocks[i], clients);
    const std::string text = rows.str();
    const std::string path = folder_ + "/blocks.csv";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    bool whole = fd >= 0;
    for (std::size_t at = 0; whole && at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n <= 0) whole = false;
      at += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (fd >= 0) ::close(fd);
    blocks_ = whole ? comparison.blocks.size() : 0;
  }
  if (comparison.latency_measured &&
      (comparison.latency.size() != latency_ || comparison.host_latency.size() != host_latency_)) {
    std::ostringstream rows;
    results::latency::write_latency_csv(rows, comparison.latency, comparison.host_latency, clients);
    if (replace_file(folder_, "latency.csv", rows.str(), quiet)) {
      latency_ = comparison.latency.size();
      host_latency_ = comparison.host_latency.size();
    }
  }
  std::ostringstream json;
  results::blocks::write_comparison_json(json, comparison, results::blocks::BlocksAnalysis{});
  replace_file(folder_, "comparison.json", json.str(), quiet);
}

bool write_outputs(const results::blocks::BlocksComparison& comparison,
                   const std::string& out_folder, const std::string& svg, std::ostream& out,
                   std::ostream& err) {
  const results::blocks::BlocksAnalysis analysis = results::blocks::analyse(comparison);
  bool ok = write_files(comparison, analysis, out_folder, err);
  results::blocks::write_blocks_summary(out, comparison, analysis);
  results::latency::write_latency_summary(out, comparison, analysis);
  if (!svg.empty()) {
    std::ostringstream chart;
    results::blocks::write_forest_svg(chart, comparison, analysis);
    ok = write_file(svg, chart.str(), err) && ok;
  }
  return ok;
}

}  // namespace compare::blocks
