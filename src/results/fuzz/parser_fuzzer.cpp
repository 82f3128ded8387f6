// libFuzzer entry point. The input's first line stands for a file name, the
// rest for a results file's text: any bytes must parse, and the figures must
// go through every writer, without a crash, a hang, an exception or
// unbounded diagnostics. The same text is also read as a paired-blocks
// comparison's blocks.csv, latency.csv and comparison.json, whose summary
// and chart are written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "results/model/analysis.hpp"
#include "results/model/blocks_analysis.hpp"
#include "results/reading/blocks_files.hpp"
#include "results/reading/latency_file.hpp"
#include "results/reading/load.hpp"
#include "results/writing/blocks_summary.hpp"
#include "results/writing/forest_svg.hpp"
#include "results/writing/formats.hpp"
#include "results/writing/latency_summary.hpp"
#include "results/writing/svg_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end = input.find('\n');
  std::string name(input.substr(0, end));
  std::string_view text = end == std::string_view::npos ? "" : input.substr(end + 1);

  // As a paired-blocks comparison: the rows kept go through the summary and
  // the chart, under the settings the same text gives, or the defaults.
  {
    results::blocks::BlocksTable table = results::blocks::parse_blocks_csv(text, {"a", "b"}, 2);
    if (table.problems.size() > results::blocks::max_told_rows) std::abort();
    std::string problem;
    results::blocks::BlocksComparison comparison =
        results::blocks::parse_comparison_json(text, problem)
            .value_or(results::blocks::BlocksComparison{});
    comparison.directories = {"a", "b"};
    comparison.blocks = std::move(table.rows);
    // And as latency.csv, its rows through the latency table and chart.
    results::latency::LatencyRows rows =
        results::latency::parse_latency_csv(text, comparison.directories);
    if (rows.problems.size() > results::blocks::max_told_rows) std::abort();
    comparison.latency_measured = true;
    comparison.latency = std::move(rows.rows);
    std::ostringstream sink;
    const results::blocks::BlocksAnalysis analysis = results::blocks::analyse(comparison);
    results::blocks::write_blocks_summary(sink, comparison, analysis);
    results::latency::write_latency_summary(sink, comparison, analysis);
    results::blocks::write_forest_svg(sink, comparison, analysis);
  }

  results::LoadedFile file = results::load_results_text(name, text);
  // The parser's own problems are capped; the loader may add one of its own.
  if (file.diagnostics.size() > results::max_diagnostics + 1) std::abort();
  for (const results::Diagnostic& d : file.diagnostics) {
    for (char c : d.reason) {
      if (static_cast<unsigned char>(c) < 0x20) std::abort();  // one line per problem
    }
  }
  if (!file.usable()) return 0;
  // Two groups of two runs each: every writer, with and without statistics.
  results::Analysis analysis;
  analysis.groups = {{"a", true, {file.run, file.run}}, {"b", false, {file.run}}};
  std::ostringstream sink;
  for (bool statistics : {false, true}) {
    analysis.statistics = statistics;
    for (const results::OutputFormat& format : results::output_formats()) {
      format.write(sink, analysis);
    }
  }
  results::write_svg(sink, analysis.groups);
  return 0;
}
