// The estimate is the mean time of the finished runs times the runs left,
// less what the current run has already taken.
#include "comparing/progress.hpp"
#include "results/model/concat.hpp"

#include <algorithm>
#include <cstdio>

#include "comparing/terminal_fit.hpp"
#include "results/model/printable.hpp"
#include "status/status_line.hpp"

namespace compare {

namespace {

double seconds_between(Progress::Clock::time_point a, Progress::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

std::string clock_text(double seconds) {
  // Rounds to the nearest second, so 59.6 becomes 60 and prints as "1:00"; zero or negative input
  // gives "0:00".
  long total = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
  char buffer[48];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", total / 60, total % 60);
  }
  return buffer;
}

Progress::Progress(std::ostream& err, bool terminal, std::size_t total,
                   std::function<std::size_t()> columns)
    : err_(err),
      terminal_(terminal),
      total_(total),
      columns_(columns ? std::move(columns) : [] { return terminal_columns(2); }),
      begin_(Clock::now()),
      run_begin_(begin_) {}

std::string Progress::line(Clock::time_point now) const {
  double elapsed = seconds_between(begin_, now);
  std::string text =
      results::concat({"run ", std::to_string(current_), " of ", std::to_string(total_), ": ",
                       results::printable(label_), ", ", clock_text(elapsed), " elapsed, "});
  if (completed_ == 0) return text + "time left not known yet";
  // The finished runs span begin_ to run_begin_, which keeps the current run out of the mean. With
  // 12 runs, 2 completed and the third begun at 140 s, per_run is 70; 20 s into that run, 70 * 10
  // - 20 leaves 680 s, shown as "11:20".
  double per_run = seconds_between(begin_, run_begin_) / static_cast<double>(completed_);
  double in_this_run = seconds_between(run_begin_, now);
  double left = per_run * static_cast<double>(total_ - completed_) - in_this_run;
  // A current run much slower than the mean can push the estimate below zero; it is then held at
  // "0:00".
  return text + "about " + clock_text(std::max(0.0, left)) + " left";
}

void Progress::started(std::size_t run, const std::string& label) {
  current_ = run;
  label_ = label;
  // Must be set before tick(), since line() measures the current run from it.
  run_begin_ = Clock::now();
  tick();
}

void Progress::tick() {
  if (!terminal_) return;
  err_ << status_erase_sequence << fit_to_columns(line(Clock::now()), columns_()) << std::flush;
  drawn_ = true;
}

void Progress::finished(std::size_t run, const std::string& label, bool ok) {
  // Counted before the terminal check, because line() divides by it in terminal mode, where
  // nothing is printed here.
  completed_++;
  Clock::time_point now = Clock::now();
  if (terminal_) return;
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds_between(run_begin_, now));
  err_ << "run " << run << " of " << total_ << ": " << results::printable(label)
       << (ok ? " done in " : " failed after ") << took << " s\n"
       << std::flush;
}

void Progress::clear() {
  // Only tick() on a terminal sets drawn_, so plain output never receives the erase sequence and a
  // repeated call writes nothing.
  if (!drawn_) return;
  err_ << status_erase_sequence << std::flush;
  drawn_ = false;
}

}  // namespace compare
