// Progress on standard error: on a terminal one line redrawn in place (run
// k of M, the directory, the time so far and an estimate of the time left);
// otherwise one plain line per finished run. Nothing goes to standard
// output. The redrawn line is cut to the terminal's width, read at each
// draw, so that it never wraps.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace compare {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // columns: the terminal's width now (by default that of descriptor 2).
  Progress(std::ostream& err, bool terminal, std::size_t total,
           std::function<std::size_t()> columns = {});

  void started(std::size_t run, const std::string& label);  // run from 1
  void tick();                                              // redraws, on a terminal
  void finished(std::size_t run, const std::string& label, bool ok);
  // Clears the line before other text is printed on standard error.
  void clear();

  // "run 3 of 12: disk, 2:41 elapsed, about 11:20 left" at this time.
  std::string line(Clock::time_point now) const;

 private:
  std::ostream& err_;
  bool terminal_;
  std::size_t total_;
  std::function<std::size_t()> columns_;
  std::size_t current_ = 0;
  std::size_t completed_ = 0;  // runs finished, well or not
  std::string label_;
  Clock::time_point begin_;
  Clock::time_point run_begin_;
  bool drawn_ = false;
};

// "0:07", "12:03", "1:02:03".
std::string clock_text(double seconds);

}  // namespace compare
