// The time left counts the budget not yet spent; a figure whose first
// stage overran its share makes the whole run longer than the budget, so
// the line never promises less than the rounds planned still need.
#include "compare/blocks/block_progress.hpp"

#include <algorithm>
#include <cstdio>

#include "compare/progress.hpp"
#include "compare/terminal_fit.hpp"
#include "results/model/concat.hpp"
#include "status/status_line.hpp"

namespace compare::blocks {

namespace {

// The least time between two redraws. With rounds of 0.05 s, 100 of them (5 s) draw about 20 lines
// instead of 100.
constexpr double redraw_seconds = 0.25;

double seconds_between(BlockProgress::Clock::time_point a, BlockProgress::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

BlockProgress::BlockProgress(std::ostream& err, bool terminal, int figures, double budget_seconds)
    : err_(err),
      terminal_(terminal),
      figures_(figures),
      budget_(budget_seconds),
      begin_(Clock::now()) {}

std::string BlockProgress::line(int figure, const engine::FigureRecord& record,
                                Clock::time_point now) const {
  std::string text =
      results::concat({"figure ", std::to_string(figure), "/", std::to_string(figures_), " ",
                       results::test_name(record.test), " ", results::scope_name(record.scope),
                       record.latency ? " latency" : "", ": "});
  // No rounds are planned until the first stage is over, so the count is set against the length of
  // that stage until then, and against the plan afterwards.
  if (record.planned == 0) {
    text += results::concat(
        {"first stage ", std::to_string(record.rounds), "/", std::to_string(record.first_stage)});
  } else {
    text += results::concat(
        {"round ", std::to_string(record.rounds), "/", std::to_string(record.planned)});
  }
  // With a budget of 600 s and 350 s gone since the constructor ran, 250 s are left. Past the
  // budget the difference turns negative, and the max below holds it at 0.
  const double left = budget_ - seconds_between(begin_, now);
  return text + ", " + clock_text(std::max(0.0, left)) + " left";
}

void BlockProgress::round(int figure, const engine::FigureRecord& record) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  // The time of the last drawing means something only while drawn_ is set, so the first round, and
  // the first one after clear(), is drawn at once.
  if (drawn_ && seconds_between(drawn_at_, now) < redraw_seconds) return;
  err_ << status_erase_sequence << fit_to_columns(line(figure, record, now), terminal_columns(2))
       << std::flush;
  drawn_ = true;
  drawn_at_ = now;
}

void BlockProgress::settled(int figure, const engine::FigureRecord& record) {
  // The opposite test to the one in round(): a run writes either the redrawn line or these lasting
  // ones, never both.
  if (terminal_) return;
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", record.seconds);
  err_ << "figure " << figure << " of " << figures_ << " " << results::test_name(record.test) << " "
       << results::scope_name(record.scope) << (record.latency ? " latency" : "") << ": "
       << record.rounds << " rounds in " << took << " s\n"
       << std::flush;
}

void BlockProgress::clear() {
  // Off a terminal drawn_ stays false, so no escape sequence reaches a log or pipe, and a second
  // call does nothing.
  if (!drawn_) return;
  err_ << status_erase_sequence << std::flush;
  drawn_ = false;
}

}  // namespace compare::blocks
