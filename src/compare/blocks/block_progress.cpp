// The time left counts the budget not yet spent; a figure whose first
// stage overran its share makes the whole run longer than the budget, so
// the line never promises less than the rounds planned still need.
#include "compare/blocks/block_progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "compare/progress.hpp"
#include "results/model/concat.hpp"

namespace compare::blocks {

namespace {

constexpr double redraw_seconds = 0.25;

double seconds_between(BlockProgress::Clock::time_point a, BlockProgress::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

std::string test_word(results::Test test) {
  switch (test) {
    case results::Test::files_streams:
      return "files-streams";
    case results::Test::files_descriptors:
      return "files-descriptors";
    case results::Test::bytewise_write:
      return "bytewise-write";
    case results::Test::bytewise_read:
      return "bytewise-read";
    case results::Test::bulk_write:
      return "bulk-write";
    case results::Test::bulk_read:
      return "bulk-read";
  }
  return "";
}

std::string scope_word(results::Scope scope) {
  return scope == results::Scope::single ? "single" : "overall";
}

int terminal_width(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

BlockProgress::BlockProgress(std::ostream& err, bool terminal, int figures, double budget_seconds)
    : err_(err),
      terminal_(terminal),
      figures_(figures),
      budget_(budget_seconds),
      begin_(Clock::now()) {}

std::string BlockProgress::line(int figure, const FigureRecord& record,
                                Clock::time_point now) const {
  std::string text =
      results::concat({"figure ", std::to_string(figure), "/", std::to_string(figures_), " ",
                       test_word(record.test), " ", scope_word(record.scope), ": "});
  if (record.planned == 0) {
    text += results::concat({"first stage ", std::to_string(record.rounds), "/",
                             std::to_string(results::blocks::first_stage_rounds)});
  } else {
    text += results::concat(
        {"round ", std::to_string(record.rounds), "/", std::to_string(record.planned)});
  }
  const double left = budget_ - seconds_between(begin_, now);
  return text + ", " + clock_text(std::max(0.0, left)) + " left";
}

void BlockProgress::round(int figure, const FigureRecord& record) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && seconds_between(drawn_at_, now) < redraw_seconds) return;
  std::string text = line(figure, record, now);
  const int width = terminal_width(2);
  if (width > 1 && text.size() >= static_cast<std::size_t>(width)) {
    text.resize(static_cast<std::size_t>(width - 1));
  }
  err_ << "\r\033[K" << text << std::flush;
  drawn_ = true;
  drawn_at_ = now;
}

void BlockProgress::settled(int figure, const FigureRecord& record) {
  if (terminal_) return;
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", record.seconds);
  err_ << "figure " << figure << " of " << figures_ << " " << test_word(record.test) << " "
       << scope_word(record.scope) << ": " << record.rounds << " rounds in " << took << " s\n"
       << std::flush;
}

void BlockProgress::clear() {
  if (!drawn_) return;
  err_ << "\r\033[K" << std::flush;
  drawn_ = false;
}

}  // namespace compare::blocks
