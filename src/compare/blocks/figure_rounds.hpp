// How many rounds a figure takes: round 0, which sets the count; a first
// stage of results::blocks::first_stage_rounds rounds; then, decided once
// from the first stage alone, the rounds that bring the interval within
// the precision, as many as the figure's share of the time allows.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "compare/blocks/block_runner.hpp"
#include "results/model/paired_blocks.hpp"

namespace compare::blocks {

struct FigureRecord {
  results::Test test{};
  results::Scope scope{};
  int rounds = 0;                  // rounds taken after round 0
  int planned = 0;                 // rounds planned once the first stage is in; 0 before
  double seconds = 0;              // wall time of the figure's rounds
  double share = 0;                // its share of the time, in seconds
  double first_stage_seconds = 0;  // round 0 and the first stage, once they are in
  double overrun = 0;              // how far the first stage alone went past the share
  std::string failure;             // a failed call; the figure then has no blocks in the table
  bool interrupted = false;
};

// Runs one figure's rounds from source, appending its complete rounds to
// table (an incomplete round is dropped; a failed figure leaves none).
// after_round is told the record after every round, for progress.
FigureRecord run_figure(const RoundSource& source, results::Test test, results::Scope scope,
                        std::span<const std::string> labels,
                        const results::blocks::Settings& settings, double share_seconds,
                        std::vector<results::blocks::Block>& table,
                        const std::function<void(const FigureRecord&)>& after_round);

// The rounds a figure plans once its first stage is in: the most any
// directory needs for the precision, capped by what the rest of the share
// buys at the first stage's pace (never fewer than the first stage).
int plan_rounds(std::span<const results::blocks::Block> table, results::Test test,
                results::Scope scope, std::span<const std::string> labels,
                const results::blocks::Settings& settings, int affordable_rounds);

// The share of a time budget for the next of figures_left figures: what
// is left split evenly, so that time a figure leaves unused passes on.
double next_share(double budget_seconds, double spent_seconds, int figures_left);

}  // namespace compare::blocks
