// Progress of a blocks comparison on standard error. On a terminal one
// line redrawn in place, cut to the terminal's width: the figure, its
// stage, the rounds so far and planned, and the time left, "about" when
// estimated from the rounds planned (blocks/end_estimate.hpp), "at most"
// while only the budget tells it; never a figure's ratio, so that nobody
// stops on a number that is not settled yet. Otherwise one line per
// settled figure. It is written only between blocks, and at most a few
// times a second, never inside one.
#pragma once

#include <chrono>
#include <ostream>
#include <span>
#include <string>

#include "comparing/blocks/end_estimate.hpp"
#include "engine/figure_plan.hpp"
#include "engine/figure_rounds.hpp"

namespace compare::blocks {

class BlockProgress {
 public:
  using Clock = std::chrono::steady_clock;

  // plan: the comparison's figures; rates_until and budget_seconds: the
  // seconds by which its rate figures and the whole comparison end; begin:
  // when its measuring began.
  BlockProgress(std::ostream& err, bool terminal, std::span<const engine::PlannedFigure> plan,
                double rates_until, double budget_seconds, Clock::time_point begin = Clock::now());

  // After each round of figure (from 1).
  void round(int figure, const engine::FigureRecord& record);
  // When a figure is settled, or settled again after further stages;
  // short_of_precision: whether its interval is still wider than the
  // precision.
  void settled(int figure, const engine::FigureRecord& record, bool short_of_precision);
  // Clears the line before other text is printed.
  void clear();

  // "figure 1/12 files-streams single: first stage 12/20, at most 4:50
  // left" until some figure's rounds are planned, then "figure 3/12
  // bytewise-write single: round 41/96, about 2:20 left", for the record
  // at the time given.
  std::string line(int figure, const engine::FigureRecord& record, Clock::time_point now) const;

 private:
  std::ostream& err_;
  bool terminal_;
  int figures_;
  double budget_;
  EndEstimate estimate_;
  Clock::time_point begin_;
  Clock::time_point drawn_at_{};
  bool drawn_ = false;
};

}  // namespace compare::blocks
