// Progress of a blocks comparison on standard error. On a terminal one
// line redrawn in place, cut to the terminal's width: the figure, its
// stage, the rounds so far and planned, and the time left; never the
// estimate, so that nobody stops on a number that is not settled yet.
// Otherwise one line per settled figure. It is written only between
// blocks, and at most a few times a second, never inside one.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "engine/figure_rounds.hpp"

namespace compare::blocks {

class BlockProgress {
 public:
  using Clock = std::chrono::steady_clock;

  BlockProgress(std::ostream& err, bool terminal, int figures, double budget_seconds);

  // After each round of figure (from 1).
  void round(int figure, const engine::FigureRecord& record);
  // When a figure is settled.
  void settled(int figure, const engine::FigureRecord& record);
  // Clears the line before other text is printed.
  void clear();

  // "figure 3/12 bytewise-write single: first stage 12/30, 4:10 left", or
  // "... round 41/96, ..." once planned, for the record at the time given.
  std::string line(int figure, const engine::FigureRecord& record, Clock::time_point now) const;

 private:
  std::ostream& err_;
  bool terminal_;
  int figures_;
  double budget_;
  Clock::time_point begin_;
  Clock::time_point drawn_at_{};
  bool drawn_ = false;
};

}  // namespace compare::blocks
