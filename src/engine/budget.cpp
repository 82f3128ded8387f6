// The first stages' time from their blocks' aimed length, their untimed
// work and the team's size.
#include "engine/budget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/figure_plan.hpp"
#include "engine/test_rows.hpp"
#include "results/model/paired_blocks.hpp"

namespace engine {

// Turns the length a block aims at into wall seconds for a whole first stage, then adds such
// stages up into budgets. plan_figures stores this estimate in each figure it plans, and the
// functions below build that plan and sum it by kind. The estimate must therefore not read the
// plan itself, or the two would call each other without end.
double first_stage_estimate(test_id test, int directories, double block_seconds, int workers) {
  const TestRow& row = test_row(test);
  const double team = std::max(1, workers);
  const double factor = workers > 1 ? team_block_factor : 1.0;
  const double span = (row.bulk ? file_seconds : block_seconds) * factor;
  // Of the two allowances only the workers' grows with the team: a byte-wise block aimed at 0.1 s
  // with four workers counts 0.125 s of span and 0.009 s of allowances.
  const double block = span + block_untimed_allowance + team * worker_untimed_allowance +
                       row.files_written_per_block * file_seconds * factor;
  const double prepared = row.files_prepared_per_round * team * file_seconds;
  const int rounds = results::blocks::first_stage_rounds(directories) + calibration_rounds;
  return rounds * directories * (2.0 * block + prepared);
}

double latency_first_stages(int directories, double block_seconds, int threads) {
  return first_stages(plan_figures(directories, true, threads, block_seconds), FigureKind::latency);
}

double shortest_budget(int directories, double block_seconds, bool latency, int threads) {
  const std::vector<PlannedFigure> plan =
      plan_figures(directories, latency, threads, block_seconds);
  return std::ceil(first_stages(plan, FigureKind::rate) + first_stages(plan, FigureKind::latency));
}

double rate_budget(double budget_seconds, int directories, double block_seconds, bool latency,
                   int threads) {
  if (directories < 2) return 0;
  if (!latency) return budget_seconds;
  // Of 100 s, latency stages of 30 s outweigh the 25 s share, so 70 s are left for the rates.
  const double kept = std::max(latency_share * budget_seconds,
                               latency_first_stages(directories, block_seconds, threads));
  return std::max(0.0, budget_seconds - kept);
}

}  // namespace engine
