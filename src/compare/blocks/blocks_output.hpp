// What a blocks comparison leaves: blocks.csv and comparison.json in the
// output folder, the chart when asked, and the summary on standard
// output, all through the results tool's writers, so that
// ulvane-yelb-results prints the same summary from the files.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/figure_rounds.hpp"
#include "results/model/blocks_comparison.hpp"

namespace compare::blocks {

struct Outputs {
  std::string out;                   // the output folder
  std::vector<std::string> labels;   // the directories' labels, the reference first
  std::vector<std::string> folders;  // OUT/<label> of each
  std::vector<std::optional<results::Environment>> environments;  // of each, as recorded
  results::blocks::Settings settings;
  int threads = 1;                                      // the team's size
  double time_seconds = 0;                              // --time
  double block_seconds = 0;                             // --block-seconds
  std::string svg;                                      // empty: no chart
  std::vector<results::blocks::Block> table;            // every complete round's blocks
  std::vector<engine::FigureRecord> records;            // the figures measured, in order
  std::vector<results::blocks::Unfinished> unfinished;  // figures the time ended early
  int signal = 0;                                       // the signal that stopped it, or 0
  bool latency_measured = false;                        // --latency
  std::vector<results::latency::Row> latency;           // the latency figures' rows
};

// Writes the files and the summary; false after telling what could not be
// written.
bool write_outputs(const Outputs& outputs, std::ostream& out, std::ostream& err);

}  // namespace compare::blocks
