// The plan of a comparison's figures, from the table of tests.
#include "engine/figure_plan.hpp"

#include <algorithm>

#include "engine/budget.hpp"

namespace engine {

// Lists the figures kind by kind and, within a kind, scope by scope, each with its estimate from
// first_stage_estimate. The other functions only walk that list, picking out one kind.
// figure_share reserves time from its own index onward, so it suits a caller that measures in plan
// order.
std::vector<PlannedFigure> plan_figures(int directories, bool latency, int threads,
                                        double block_seconds, bool clients) {
  std::vector<PlannedFigure> plan;
  auto add = [&](FigureKind kind) {
    for (int team : {0, threads}) {
      for (const TestRow& row : test_rows) {
        if (kind == FigureKind::latency && !has_latency(row.id)) continue;
        // Team 0 marks the single-thread scope but still has one worker to estimate for. The entry
        // points at its row in test_rows and does not copy it.
        plan.push_back(
            {kind, &row, team, clients,
             first_stage_estimate(row.id, directories, block_seconds, std::max(1, team))});
      }
    }
  };
  if (directories >= 2) add(FigureKind::rate);
  if (latency) add(FigureKind::latency);
  return plan;
}

double first_stages(std::span<const PlannedFigure> plan, FigureKind kind) {
  double seconds = 0;
  for (const PlannedFigure& figure : plan) {
    if (figure.kind == kind) seconds += figure.first_stage_seconds;
  }
  return seconds;
}

int figures_left(std::span<const PlannedFigure> plan, std::size_t from, FigureKind kind) {
  int left = 0;
  for (std::size_t i = from; i < plan.size(); i++) left += plan[i].kind == kind;
  return left;
}

double figure_share(std::span<const PlannedFigure> plan, std::size_t at, double left_seconds) {
  const FigureKind kind = plan[at].kind;
  double reserved = 0;
  for (std::size_t i = at; i < plan.size(); i++) {
    if (plan[i].kind == kind) reserved += plan[i].first_stage_seconds;
  }
  const double spare = std::max(0.0, left_seconds - reserved);
  // With 100 s left and three figures of 10 s each, 70 s are spare and the first gets 10 + 23.3 s.
  // With too little left the share is still the whole first stage. The divisor is at least 1,
  // since the figure counts itself.
  return plan[at].first_stage_seconds + spare / figures_left(plan, at, kind);
}

}  // namespace engine
