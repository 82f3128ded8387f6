// How many rounds a figure takes: round 0, which sets the count; a first
// stage of results::blocks::first_stage_rounds rounds; then, decided once
// from the first stage alone (results::blocks::plan_rounds), the rounds
// that bring the interval within the precision, as many as the figure's
// share of the time allows; and never a round begun once the whole
// comparison's time is spent.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/block_runner.hpp"
#include "results/model/paired_blocks.hpp"

namespace engine {

struct FigureRecord {
  results::Test test{};
  results::Scope scope{};
  int first_stage = 0;             // rounds in its first stage
  int rounds = 0;                  // rounds taken after round 0
  int planned = 0;                 // rounds planned once the first stage is in; 0 before
  double seconds = 0;              // wall time of the figure's rounds
  double share = 0;                // its share of the time, in seconds
  double first_stage_seconds = 0;  // round 0 and the first stage, once they are in
  double overrun = 0;              // how far the first stage alone went past the share
  bool out_of_time = false;        // the comparison's time ran out before its rounds did
  std::string failure;             // a failed call; the figure then has no blocks in the table
  bool interrupted = false;
  bool latency = false;  // a latency figure's: its rounds give latency rows, not blocks
};

// Runs one figure's rounds from source, appending its complete rounds to
// table (an incomplete round is dropped; a failed figure leaves none).
// Before every round it asks time_left for the seconds the comparison has
// left, and begins none when they are spent. after_round is told the
// record after every round, for progress.
FigureRecord run_figure(const RoundSource& source, results::Test test, results::Scope scope,
                        std::span<const std::string> labels,
                        const results::blocks::Settings& settings, double share_seconds,
                        const std::function<double()>& time_left,
                        std::vector<results::blocks::Block>& table,
                        const std::function<void(const FigureRecord&)>& after_round);

// Runs one latency figure's rounds from source: round 0, which sets the
// count, then as many whole first stages as the share holds at round 0's
// wall time (never fewer than one), fixed before any of them is measured
// so that every batch is fresh; only the comparison's time can end it
// sooner. Appends the rounds' latency rows to rows (a failed figure
// leaves none).
FigureRecord run_latency_figure(const RoundSource& source, results::Test test, results::Scope scope,
                                int directories, double share_seconds,
                                const std::function<double()>& time_left,
                                std::vector<results::latency::Row>& rows,
                                const std::function<void(const FigureRecord&)>& after_round);

}  // namespace engine
