// The comparison's model filled from what was measured, written through
// the results tool's writers into files that refuse links.
#include "compare/blocks/blocks_output.hpp"
#include "compare/messages.hpp"

#include <sstream>

#include "compare/file_moves.hpp"
#include "results/model/blocks_comparison.hpp"
#include "results/model/printable.hpp"
#include "results/writing/blocks_files.hpp"
#include "results/writing/blocks_summary.hpp"
#include "results/writing/forest_svg.hpp"
#include "results/writing/latency_files.hpp"
#include "results/writing/latency_summary.hpp"

namespace compare::blocks {

namespace {

// Gathers the finished measurements into one comparison model and derives the CSV, JSON, chart and
// printed summary from that model, so that they agree with one another. The model is filled first,
// then the files in the output folder are written, then the analysis is computed once and shared
// by both summaries and the chart. A failed write is told at once but does not stop the later
// steps; it only turns the result false.
constexpr const char* program = program_name;

// An empty string from write_regular_file means success; other text is the reason, told on err
// after the printable path.
bool write_file(const std::string& path, const std::string& text, std::ostream& err) {
  if (std::string problem = write_regular_file(path, text); !problem.empty()) {
    err << program << ": " << results::printable(path) << ": " << problem << '\n';
    return false;
  }
  return true;
}

}  // namespace

bool write_outputs(const Outputs& outputs, std::ostream& out, std::ostream& err) {
  results::blocks::BlocksComparison comparison;
  comparison.directories = outputs.labels;
  comparison.environments = outputs.environments;
  comparison.settings = outputs.settings;
  comparison.threads = outputs.threads;
  comparison.time_budget_seconds = outputs.time_seconds;
  comparison.block_seconds = outputs.block_seconds;
  // Assigned only for a nonzero signal, since 0 means that none stopped the measuring.
  if (outputs.signal != 0) comparison.stopped_by = outputs.signal;
  for (const engine::FigureRecord& record : outputs.records) {
    // A share of 10 s with a first stage of 12 s leaves an overrun of 2 s and so an entry here; a
    // figure within its share adds none.
    if (record.overrun > 0) {
      comparison.overruns.push_back(
          {record.test, record.scope, record.share, record.first_stage_seconds});
    }
  }
  comparison.unfinished = outputs.unfinished;
  comparison.blocks = outputs.table;
  comparison.latency_measured = outputs.latency_measured;
  comparison.latency = outputs.latency;

  bool ok = true;
  std::ostringstream csv;
  results::blocks::write_blocks_csv(csv, comparison.blocks);
  // The call stands left of && so that it runs even when ok is already false; the other way round,
  // one failed file would skip the rest.
  ok = write_file(outputs.out + "/blocks.csv", csv.str(), err) && ok;
  if (comparison.latency_measured) {
    std::ostringstream rows;
    results::latency::write_latency_csv(rows, comparison.latency);
    ok = write_file(outputs.out + "/latency.csv", rows.str(), err) && ok;
  }
  std::ostringstream json;
  results::blocks::write_comparison_json(json, comparison);
  ok = write_file(outputs.out + "/comparison.json", json.str(), err) && ok;
  const results::blocks::BlocksAnalysis analysis = results::blocks::analyse(comparison);
  results::blocks::write_blocks_summary(out, comparison, analysis);
  results::latency::write_latency_summary(out, comparison, analysis);
  if (!outputs.svg.empty()) {
    std::ostringstream chart;
    results::blocks::write_forest_svg(chart, comparison, analysis);
    ok = write_file(outputs.svg, chart.str(), err) && ok;
  }
  return ok;
}

}  // namespace compare::blocks
