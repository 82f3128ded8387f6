// The plan of a comparison's figures, from the table of tests.
#include "engine/figure_plan.hpp"

#include "engine/budget.hpp"

namespace engine {

std::vector<PlannedFigure> plan_figures(int directories, bool latency, int threads,
                                        double block_seconds) {
  std::vector<PlannedFigure> plan;
  auto add = [&](FigureKind kind) {
    for (int team : {0, threads}) {
      for (const TestRow& row : test_rows) {
        if (kind == FigureKind::latency && !has_latency(row.id)) continue;
        plan.push_back(
            {kind, &row, team, first_stage_estimate(row.id, directories, block_seconds)});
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

}  // namespace engine
