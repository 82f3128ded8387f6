// When a blocks comparison will end, estimated from its plan and the
// figures measured so far, for the progress line. Nothing here decides
// anything: the engine's plan, shares and budget are only read.
//
// A figure's rounds are known once its first stage is in. The figure in
// progress then has its planned rounds left at the mean time of its
// rounds so far; a rate figure not yet planned takes its plan's expected
// first stage times the ratio of measured to expected time of the figures
// measured so far of the same test, else of the same kind of block (bulk
// or not, whose expected times are made differently), else the plan's own
// expectation. The rate figures end by their part of the budget, whatever
// that adds up to; the latency figures fill what the rate figures leave of
// the budget (each takes as many whole first stages as its share holds),
// so while one is not yet planned the comparison ends with the budget.
// Once a settled rate figure is short of the precision, the rate figures
// end by their part of the budget: what the others leave goes to it in
// further stages.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/figure_plan.hpp"
#include "engine/figure_rounds.hpp"

namespace compare::blocks {

class EndEstimate {
 public:
  // rates_until: the seconds by which the rate figures end
  // (engine::rate_budget); budget: the whole comparison's.
  EndEstimate(std::span<const engine::PlannedFigure> plan, double rates_until, double budget);

  // The figure at index in the plan has ended with this record, still
  // short of the precision or not.
  void settled(std::size_t index, const engine::FigureRecord& record, bool short_of_precision);

  // The seconds the comparison has left, spent seconds into its measuring,
  // with the figure at index where record says; nothing until some
  // figure's rounds are planned.
  std::optional<double> seconds_left(std::size_t index, const engine::FigureRecord& record,
                                     double spent) const;

 private:
  // A rate figure's wall time: measured, or expected once planned.
  struct Known {
    bool planned = false;
    double seconds = 0;
    bool short_of_precision = false;
  };

  // Measured over expected time of the rate figures like figure index,
  // planned ones in known; 1 when there are none.
  double ratio_for(std::size_t index, const std::vector<Known>& known) const;

  std::vector<engine::PlannedFigure> plan_;
  double rates_until_;
  double budget_;
  std::vector<Known> known_;
};

}  // namespace compare::blocks
