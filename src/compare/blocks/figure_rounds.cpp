// Stein's two-stage rule: the first stage's variance fixes the number of
// rounds; nothing measured later changes it, so stopping cannot lean on
// a lucky stretch of narrow intervals.
#include "compare/blocks/figure_rounds.hpp"

#include <algorithm>
#include <cmath>

namespace compare::blocks {

namespace rb = results::blocks;

// Compares each directory with the reference, labels[0], and returns the largest number of rounds
// that any of these comparisons asks for, as all directories share the same rounds.
int plan_rounds(std::span<const rb::Block> table, results::Test test, results::Scope scope,
                std::span<const std::string> labels, const rb::Settings& settings,
                int affordable_rounds) {
  const int family = rb::family_size(static_cast<int>(labels.size()));
  int planned = rb::first_stage_rounds;
  for (std::size_t d = 1; d < labels.size(); d++) {
    std::vector<double> ratios = rb::round_log_ratios(table, labels, test, scope, labels[d]);
    // Too few ratios for a variance: this directory then has no say in the plan, which stays at
    // least at the first stage.
    if (ratios.size() < static_cast<std::size_t>(rb::first_stage_rounds)) continue;
    // Later rounds are cut off, so that the variance rests on the first stage alone.
    ratios.resize(rb::first_stage_rounds);
    const double variance = rb::first_stage_variance(ratios);
    planned =
        std::max(planned, rb::planned_rounds(variance, settings, family,
                                             std::max(affordable_rounds, rb::first_stage_rounds)));
  }
  // A whole number of turns of the start, so that every directory has had
  // every place in a round equally often.
  const int turn = static_cast<int>(labels.size());
  // Rounds up: 10 rounds with 3 directories become (10 + 2) / 3 * 3 = 12. This comes after the
  // cap, so the plan can pass the affordable number by up to turn - 1 rounds.
  if (turn > 1) planned = (planned + turn - 1) / turn * turn;
  return planned;
}

double next_share(double budget_seconds, double spent_seconds, int figures_left) {
  if (figures_left <= 0) return 0;
  // A budget already overspent gives a share of 0, not a negative one.
  return std::max(0.0, budget_seconds - spent_seconds) / figures_left;
}

FigureRecord run_figure(const RoundSource& source, results::Test test, results::Scope scope,
                        std::span<const std::string> labels, const rb::Settings& settings,
                        double share_seconds, std::vector<rb::Block>& table,
                        const std::function<void(const FigureRecord&)>& after_round) {
  FigureRecord record;
  record.test = test;
  record.scope = scope;
  record.share = share_seconds;
  const std::size_t first_row = table.size();
  double first_stage_seconds = 0;
  for (int number = 0;; number++) {
    // A planned of 0 means that the first stage is still running. Round 0 is not counted in
    // rounds, so a plan of 12 runs numbers 0 to 12.
    if (number > 0 && record.planned > 0 && record.rounds >= record.planned) break;
    RoundResult round = source(number);
    if (!round.failure.empty()) {
      record.failure = round.failure;
      // A failed figure loses all its rows, while those of earlier figures stay. An interrupted
      // one keeps its complete rounds, as the unfinished round is not inserted.
      table.resize(first_row);
      return record;
    }
    if (round.interrupted) {
      record.interrupted = true;
      return record;
    }
    table.insert(table.end(), round.blocks.begin(), round.blocks.end());
    record.seconds += round.wall_seconds;
    if (number > 0) {
      record.rounds++;
      // Leaves out round 0, whose time includes the probes for the count, so that per_round
      // reflects ordinary rounds.
      first_stage_seconds += record.planned == 0 ? round.wall_seconds : 0;
    }
    if (record.planned == 0 && record.rounds == rb::first_stage_rounds) {
      const double per_round = first_stage_seconds / rb::first_stage_rounds;
      record.first_stage_seconds = record.seconds;
      const double left = share_seconds - record.seconds;
      record.overrun = left < 0 ? -left : 0;
      int affordable = rb::first_stage_rounds;
      if (left > 0 && per_round > 0) {
        // With 60 seconds left and 4 per round, 15 rounds are added to the first stage. The limit
        // of 1e6 keeps the conversion to int in range when rounds are very short.
        affordable += static_cast<int>(std::min(1e6, std::floor(left / per_round)));
      }
      record.planned = plan_rounds(std::span(table).subspan(first_row), test, scope, labels,
                                   settings, affordable);
    }
    // Called after the planning step, so that the callback sees the plan as soon as it exists.
    if (after_round) after_round(record);
  }
  return record;
}

}  // namespace compare::blocks
