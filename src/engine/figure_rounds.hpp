// How many rounds a figure takes: round 0, which sets the count; a first
// stage of results::blocks::first_stage_rounds rounds; then, decided once
// from the first stage alone (results::blocks::plan_rounds), the rounds
// that bring the interval within the precision, as many as the figure's
// share of the time allows; and never a round begun once the whole
// comparison's time is spent. Once every figure has had its rounds, one
// still short of the precision may be given further whole stages, their
// number fixed from its rounds so far alone (extension_rounds,
// extend_figure).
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
  double later_seconds = 0;        // of those, the rounds after round 0
  double share = 0;                // its share of the time, in seconds
  double first_stage_seconds = 0;  // round 0 and the first stage, once they are in
  double overrun = 0;              // how far the first stage alone went past the share
  bool out_of_time = false;        // the comparison's time ran out before its rounds did
  std::string failure;             // a failed call; the figure then has no blocks in the table
  bool interrupted = false;
  bool latency = false;  // a latency figure's: its rounds give latency rows, not blocks
  int extensions = 0;    // further stages given after its planned rounds

  // The mean wall time of its rounds after round 0; 0 before any.
  double seconds_per_round() const { return rounds > 0 ? later_seconds / rounds : 0; }
  // Whether it took the rounds planned for it: no failure, signal or
  // end of the time came first.
  bool complete() const {
    return failure.empty() && !interrupted && !out_of_time && planned > 0 && rounds >= planned;
  }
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

// The rounds a complete rate figure (record) would take in all if the
// time share_seconds were given to it now: results::blocks::
// extended_rounds over its rounds in table, capped by what the share
// holds at its rounds' mean wall time, one round of it kept for the
// warm-up round a resumed figure starts with. An unlimited share gives
// what the precision asks for; record.rounds when it asks for none.
int extension_rounds(const FigureRecord& record, std::span<const results::blocks::Block> table,
                     std::span<const std::string> labels, const results::blocks::Settings& settings,
                     double share_seconds);

// Runs a complete rate figure's further rounds, numbered on from its
// last, from source until it has `planned` in all, appending them to
// table; as run_figure, it begins none once time_left says the time is
// spent. A failure drops the rows it added (the figure's earlier rounds
// stay); a signal or the time keeps its complete rounds, which the
// estimate then uses in whole stages.
void extend_figure(const RoundSource& source, FigureRecord& record, int planned,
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
