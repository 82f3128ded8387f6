// The time left is the estimate once some figure's rounds are planned,
// and until then the budget not yet spent, past which no round is begun.
#include "comparing/blocks/block_progress.hpp"

#include <algorithm>
#include <cstdio>

#include "comparing/progress.hpp"
#include "comparing/terminal_fit.hpp"
#include "results/model/concat.hpp"
#include "status/status_line.hpp"

namespace compare::blocks {

namespace {

// Tells how far the measuring has come, in one of two ways fixed at construction. On a terminal,
// round redraws a status line and clear takes it away; elsewhere round writes nothing and settled
// writes a lasting line. Both ways share the estimate, which settled updates. The drawn_ flag
// links round and clear, so text from elsewhere should be printed only after clear.
constexpr double redraw_seconds = 0.25;

double seconds_between(BlockProgress::Clock::time_point a, BlockProgress::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

BlockProgress::BlockProgress(std::ostream& err, bool terminal,
                             std::span<const engine::PlannedFigure> plan, double rates_until,
                             double budget_seconds, Clock::time_point begin)
    : err_(err),
      terminal_(terminal),
      figures_(static_cast<int>(plan.size())),
      budget_(budget_seconds),
      estimate_(plan, rates_until, budget_seconds),
      begin_(begin) {}

std::string BlockProgress::line(int figure, const engine::FigureRecord& record,
                                Clock::time_point now) const {
  std::string text =
      results::concat({"figure ", std::to_string(figure), "/", std::to_string(figures_), " ",
                       results::test_name(record.test), " ", results::scope_name(record.scope),
                       record.latency ? " latency" : "", ": "});
  // A planned count of 0 means the rounds are not planned yet, so progress is shown against the
  // first stage.
  if (record.planned == 0) {
    text += results::concat(
        {"first stage ", std::to_string(record.rounds), "/", std::to_string(record.first_stage)});
  } else {
    text += results::concat(
        {"round ", std::to_string(record.rounds), "/", std::to_string(record.planned)});
  }
  const double spent = seconds_between(begin_, now);
  // Figures are numbered from 1 for the reader but from 0 in the estimate.
  if (const auto left = estimate_.seconds_left(static_cast<std::size_t>(figure - 1), record, spent))
    return text + ", about " + clock_text(*left) + " left";
  // With a budget of 300 s and 310 s spent, this shows 0 rather than a negative time.
  return text + ", at most " + clock_text(std::max(0.0, budget_ - spent)) + " left";
}

void BlockProgress::round(int figure, const engine::FigureRecord& record) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  // drawn_ is tested first because drawn_at_ means nothing before the first drawing. With rounds
  // 0.1 s apart, those at 0.1 and 0.2 s are skipped and the one at 0.3 s is drawn.
  if (drawn_ && seconds_between(drawn_at_, now) < redraw_seconds) return;
  err_ << status_erase_sequence << fit_to_columns(line(figure, record, now), terminal_columns(2))
       << std::flush;
  drawn_ = true;
  drawn_at_ = now;
}

void BlockProgress::settled(int figure, const engine::FigureRecord& record,
                            bool short_of_precision) {
  // Comes before the terminal test, since the time left shown there depends on the estimate too.
  estimate_.settled(static_cast<std::size_t>(figure - 1), record, short_of_precision);
  if (terminal_) return;
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", record.seconds);
  err_ << "figure " << figure << " of " << figures_ << " " << results::test_name(record.test) << " "
       << results::scope_name(record.scope) << (record.latency ? " latency" : "") << ": "
       << record.rounds << " rounds in " << took << " s"
       << (record.extensions > 0 ? ", taken up again for the precision" : "") << "\n"
       << std::flush;
}

void BlockProgress::clear() {
  // Off a terminal drawn_ stays false, so no erase sequence reaches a log. Resetting it lets the
  // next round draw at once, without waiting out the interval.
  if (!drawn_) return;
  err_ << status_erase_sequence << std::flush;
  drawn_ = false;
}

}  // namespace compare::blocks
