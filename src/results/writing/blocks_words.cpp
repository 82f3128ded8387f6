// Formats a figure's verdict, ratio and duration, and what a figure
// without an estimate says instead.
#include "results/writing/blocks_words.hpp"

#include <cmath>
#include <cstdio>

#include "results/model/concat.hpp"
#include "results/reading/number.hpp"

namespace results::blocks {

namespace {

std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string percent_text(double value) {
  return formatted(std::abs(value) < 1e9 ? "%.1f" : "%.3g", value);
}

}  // namespace

std::string not_started_words(const Unfinished& figure) {
  return concat({"not started: ", duration_text(figure.left_seconds),
                 " left, its first stage needs about ", duration_text(figure.needed_seconds)});
}

std::string missing_cell(const FigureRow& figure, int directories) {
  switch (figure.state) {
    case FigureState::not_started:
      return not_started_words(*figure.unfinished);
    case FigureState::cut_short:
      return "cut short: the time ran out in its first stage";
    default:
      break;
  }
  return concat({"too few rounds (", std::to_string(first_stage_rounds(directories)), " needed)"});
}

std::string stalls_line(const std::vector<int>& stalls) {
  std::string line =
      concat({"Stalls (rounds in which a block took over ", format_significant(stall_factor, 3),
              " times its figure's median there):"});
  for (std::size_t i = 0; i < stalls.size(); i++) {
    line += concat({i == 0 ? " [" : ", [", std::to_string(i + 1), "] ", std::to_string(stalls[i])});
  }
  return line + ".";
}

std::string ratio_text(double value) {
  if (!std::isfinite(value)) return "-";
  const double size = std::abs(value);
  return formatted(size >= 1e9 || (size > 0 && size < 0.0005) ? "%.3g" : "%.3f", value);
}

std::string duration_text(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "-";
  if (seconds < 9.95) return formatted("%.1f s", seconds);
  if (seconds < 99.5) return formatted("%.0f s", seconds);
  if (seconds < 99.5 * 60) return formatted("%.0f min", seconds / 60);
  return formatted(seconds < 1e9 ? "%.1f h" : "%.3g h", seconds / 3600);
}

std::string bounded_text(const Estimate& estimate, double value) {
  return estimate.bounded ? ratio_text(value) : "-";
}

const char* verdict_word(Verdict verdict) {
  switch (verdict) {
    case Verdict::higher:
      return "higher";
    case Verdict::lower:
      return "lower";
    case Verdict::equal:
      return "equal";
    case Verdict::undecided:
      break;
  }
  return "undecided";
}

std::string verdict_words(Verdict verdict, int group, RatioOf of) {
  if (verdict != Verdict::higher && verdict != Verdict::lower) return verdict_word(verdict);
  const bool faster = (verdict == Verdict::higher) == (of == RatioOf::rate);
  return concat({"[", std::to_string(group), "] ", faster ? "faster" : "slower"});
}

std::string verdict_cell(const Estimate& estimate, double seconds_per_round, int group,
                         RatioOf of) {
  if (estimate.verdict != Verdict::undecided) return verdict_words(estimate.verdict, group, of);
  if (!estimate.bounded) return "undecided: the interval lies beyond the range of numbers";
  std::string cell = concat({"undecided: +-", percent_text(estimate.reached_percent), "% reached"});
  if (estimate.rounds_to_settle && *estimate.rounds_to_settle > estimate.rounds) {
    const int more = *estimate.rounds_to_settle - estimate.rounds;
    const double seconds = more * seconds_per_round;
    if (seconds > 0 && std::isfinite(seconds)) {
      cell += concat({", about ", duration_text(seconds), " more"});
    } else if (!(seconds_per_round > 0)) {
      cell += concat({", about ", std::to_string(more), " rounds more"});
    }
  }
  return cell;
}

}  // namespace results::blocks
