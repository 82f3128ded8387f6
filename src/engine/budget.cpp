// The first stages' time from their blocks' aimed length.
#include "engine/budget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/figure_plan.hpp"
#include "engine/test_rows.hpp"
#include "results/model/paired_blocks.hpp"

namespace engine {

double first_stage_estimate(test_id test, int directories, double block_seconds) {
  const double block = test_row(test).bulk ? bulk_block_allowance : block_seconds;
  const int rounds = results::blocks::first_stage_rounds(directories) + calibration_rounds;
  return rounds * 2.0 * directories * block;
}

double latency_first_stages(int directories, double block_seconds) {
  return first_stages(plan_figures(directories, true, 1, block_seconds), FigureKind::latency);
}

double shortest_budget(int directories, double block_seconds, bool latency) {
  const std::vector<PlannedFigure> plan = plan_figures(directories, latency, 1, block_seconds);
  return std::ceil(first_stages(plan, FigureKind::rate) + first_stages(plan, FigureKind::latency));
}

double rate_budget(double budget_seconds, int directories, double block_seconds, bool latency) {
  if (directories < 2) return 0;
  if (!latency) return budget_seconds;
  const double kept =
      std::max(latency_share * budget_seconds, latency_first_stages(directories, block_seconds));
  return std::max(0.0, budget_seconds - kept);
}

}  // namespace engine
