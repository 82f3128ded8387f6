// The comparison's model filled from what was measured, written through
// the results tool's writers into files that refuse links.
#include "comparing/blocks/blocks_output.hpp"
#include "comparing/messages.hpp"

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
