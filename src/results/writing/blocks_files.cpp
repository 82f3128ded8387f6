// Writes blocks.csv and comparison.json so that reading them back gives
// the same numbers: every double in its shortest exact text.
#include "results/writing/blocks_files.hpp"

#include "common/signal_names.hpp"
#include "results/reading/blocks_files.hpp"
#include "results/reading/number.hpp"
#include "results/writing/csv_text.hpp"
#include "results/writing/latency_files.hpp"
#include "results/writing/stragglers_json.hpp"

namespace results::blocks {

namespace {

// A number JSON can hold: NaN and the infinities become null.
nlohmann::ordered_json json_number(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

// The figures the budget ended early, as comparison.json lists them.
// The figures the time ended early; a latency figure's entry also holds
// the rounds its round 0 planned (0 when it was not begun).
nlohmann::ordered_json unfinished_list(const std::vector<Unfinished>& figures, bool latency) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Unfinished& figure : figures) {
    nlohmann::ordered_json entry;
    entry["test"] = test_name(figure.test);
    entry["scope"] = scope_name(figure.scope);
    entry["rounds"] = figure.rounds;
    entry["left_seconds"] = json_number(figure.left_seconds);
    entry["needed_seconds"] = json_number(figure.needed_seconds);
    if (latency) entry["planned_rounds"] = figure.planned_rounds;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

void write_blocks_csv_header(std::ostream& out, bool clients) {
  out << (clients ? blocks_csv_header_of_clients : blocks_csv_header) << '\n';
}

void write_blocks_csv_row(std::ostream& out, const Block& block, bool clients) {
  write_csv_text(out, block.directory);
  out << ',' << test_name(block.test) << ',' << scope_name(block.scope) << ',' << block.round << ','
      << block.position << ',' << block.count << ',' << format_number(block.seconds) << ','
      << format_number(block.rate) << ',' << format_number(block.round_seconds);
  if (clients) {
    out << ',' << format_number(block.rate_sum) << ',' << block.last_rank << ','
        << format_number(block.slowest_to_median) << ',' << format_number(block.clock_uncertainty);
  }
  out << '\n';
}

void write_blocks_csv(std::ostream& out, std::span<const Block> blocks, bool clients) {
  write_blocks_csv_header(out, clients);
  for (const Block& block : blocks) write_blocks_csv_row(out, block, clients);
}

nlohmann::ordered_json comparison_object(const BlocksComparison& comparison,
                                         const BlocksAnalysis& analysis) {
  nlohmann::ordered_json object;
  object["method"] = "blocks";
  object["alpha"] = json_number(comparison.settings.alpha);
  object["margin_percent"] = json_number(comparison.settings.margin_percent);
  object["precision_percent"] = json_number(comparison.settings.precision_percent);
  object["time_budget_seconds"] = json_number(comparison.time_budget_seconds);
  object["threads"] = comparison.threads;
  if (comparison.processes > 0) {
    object["processes"] = comparison.processes;
    object["hosts"] = comparison.hosts;
  }
  object["block_seconds"] = json_number(comparison.block_seconds);
  object["directories"] = comparison.directories;
  object["latency"] = comparison.latency_measured
                          ? latency::latency_object(comparison.clock_step_ns)
                          : nlohmann::ordered_json(nullptr);
  object["stopped_signal"] = comparison.stopped_by
                                 ? nlohmann::ordered_json(::signal_name(*comparison.stopped_by))
                                 : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json overruns = nlohmann::ordered_json::array();
  for (const Overrun& overrun : comparison.overruns) {
    nlohmann::ordered_json entry;
    entry["test"] = test_name(overrun.test);
    entry["scope"] = scope_name(overrun.scope);
    entry["share_seconds"] = json_number(overrun.share_seconds);
    entry["seconds"] = json_number(overrun.seconds);
    overruns.push_back(std::move(entry));
  }
  object["overruns"] = std::move(overruns);
  object["unfinished"] = unfinished_list(comparison.unfinished, false);
  if (comparison.latency_measured)
    object["latency_unfinished"] = unfinished_list(comparison.latency_unfinished, true);
  // Rounds in which a block stalled, per directory: what the summary
  // counts from blocks.csv, here for tools that read this file alone.
  const std::vector<int>& stalls = analysis.stalls;
  nlohmann::ordered_json stalled = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < comparison.directories.size() && i < stalls.size(); i++) {
    stalled[comparison.directories[i]] = stalls[i];
  }
  object["stalls"] = std::move(stalled);
  // The figures whose ratio moved while they were measured, as the
  // summary tells them, for tools that read this file alone.
  nlohmann::ordered_json drifts = nlohmann::ordered_json::array();
  for (const FigureRow& row : analysis.figures) {
    if (!row.drift || !row.drift->moved) continue;
    nlohmann::ordered_json entry;
    entry["test"] = test_name(row.test);
    entry["scope"] = scope_name(row.scope);
    entry["directory"] = row.directory;
    entry["first_ratio"] = json_number(row.drift->first_ratio);
    entry["last_ratio"] = json_number(row.drift->last_ratio);
    entry["t"] = json_number(row.drift->t);
    drifts.push_back(std::move(entry));
  }
  object["drifts"] = std::move(drifts);
  if (comparison.processes > 0) object["stragglers"] = stragglers_json(analysis);
  return object;
}

void write_comparison_json(std::ostream& out, const BlocksComparison& comparison,
                           const BlocksAnalysis& analysis) {
  out << comparison_object(comparison, analysis)
             .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
      << '\n';
}

}  // namespace results::blocks
