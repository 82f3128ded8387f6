// Formats a figure's verdict, ratio and duration, and what a figure
// without an estimate says instead.
#include "results/writing/blocks_words.hpp"

#include <cmath>
#include <cstdio>

#include "results/model/concat.hpp"
#include "results/reading/number.hpp"

namespace results::blocks {

namespace {

// The format must take exactly one double. The buffer holds 63 characters and longer text would be
// cut off, so callers switch to "%.3g" for very large values, whose plain form could run to
// hundreds of digits.
std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// From 1e9 on the short form is used. NaN fails the comparison and takes it too, so a value that
// is not finite comes out as a word such as "inf", not as "-".
std::string percent_text(double value) {
  return formatted(std::abs(value) < 1e9 ? "%.1f" : "%.3g", value);
}

std::string not_started_words(const Unfinished& figure) {
  return concat({"not started: ", duration_text(figure.left_seconds),
                 " left, its first stage needs about ", duration_text(figure.needed_seconds)});
}

// A figure in the state not_started must have its unfinished entry set, because it is read without
// a check. States other than the two named fall through to the text about too few rounds.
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
  // Counts of 0 and 2 give " [1] 0, [2] 2" after the colon.
  for (std::size_t i = 0; i < stalls.size(); i++) {
    line += concat({i == 0 ? " [" : ", [", std::to_string(i + 1), "] ", std::to_string(stalls[i])});
  }
  return line + ".";
}

std::string ratio_text(double value) {
  if (!std::isfinite(value)) return "-";
  const double size = std::abs(value);
  // Three decimals would show a small ratio as 0.000, so 0.0004 is printed with significant digits
  // instead. An exact zero still reads "0.000".
  return formatted(size >= 1e9 || (size > 0 && size < 0.0005) ? "%.3g" : "%.3f", value);
}

std::string duration_text(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "-";
  // Each limit lies where rounding would add a digit: 9.94 gives "9.9 s", but 9.96 gives "10 s"
  // and not "10.0 s". In the same way 99.5 s becomes "2 min", and 5970 s, which is 99.5 min,
  // becomes "1.7 h".
  if (seconds < 9.95) return formatted("%.1f s", seconds);
  if (seconds < 99.5) return formatted("%.0f s", seconds);
  if (seconds < 99.5 * 60) return formatted("%.0f min", seconds / 60);
  return formatted(seconds < 1e9 ? "%.1f h" : "%.3g h", seconds / 3600);
}

std::string bounded_text(const Estimate& estimate, double value) {
  // Without a bounded interval the ratio is withheld along with its ends.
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
    // Leaves the switch for the shared return, which also gives a value outside the enum a word.
    case Verdict::undecided:
      break;
  }
  return "undecided";
}

std::string verdict_words(Verdict verdict, int group, RatioOf of) {
  if (verdict != Verdict::higher && verdict != Verdict::lower) return verdict_word(verdict);
  // Comparing the two truths flips the word for latency: a higher rate is faster, a higher latency
  // slower, and a lower latency faster.
  const bool faster = (verdict == Verdict::higher) == (of == RatioOf::rate);
  return concat({"[", std::to_string(group), "] ", faster ? "faster" : "slower"});
}

namespace {

// How far from no change a ratio lies, in per cent, and on which side:
// above 1 a rate is faster and a latency slower.
struct Side {
  // Not negative for a finite ratio; the side is told by faster alone.
  double percent;
  bool faster;
};
Side side_of(double ratio, RatioOf of) {
  // A ratio of 0.8 gives 20 and one of 1.25 gives 25. Exactly 1 counts as above, with 0 per cent.
  const bool above = ratio >= 1;
  return {(above ? ratio - 1 : 1 - ratio) * 100, above == (of == RatioOf::rate)};
}

}  // namespace

// Expects low not to exceed high. For a rate, 0.98 to 1.03 in group 2 reads "[2] from 2.0% slower
// to 3.0% faster".
std::string range_words(double low, double high, int group, RatioOf of) {
  const Side from = side_of(low, of), to = side_of(high, of);
  const std::string who = concat({"[", std::to_string(group), "] "});
  auto word = [](bool faster) { return faster ? "faster" : "slower"; };
  if (low < 1 && high > 1) {
    return concat({who, "from ", percent_text(from.percent), "% ", word(from.faster), " to ",
                   percent_text(to.percent), "% ", word(to.faster)});
  }
  // Both ends on one side: the nearer end first.
  const Side& near = from.percent <= to.percent ? from : to;
  // The word comes from the farther end, because an end at exactly 1 counts as above. A rate from
  // 0.97 to 1 must read "0.0% to 3.0% slower", and the nearer end would say "faster".
  const Side& far = from.percent <= to.percent ? to : from;
  return concat({who, percent_text(near.percent), "% to ", percent_text(far.percent), "% ",
                 word(far.faster)});
}

namespace {

// ", about 40 s more for +-1.0%" when the half-width is short of the
// precision and the time to it is known, else nothing.
std::string precision_words(const Estimate& estimate, double seconds_per_round,
                            double precision_percent) {
  // Nothing is added when the number of rounds is unknown or already reached. This also keeps the
  // difference below positive.
  if (!estimate.rounds_to_precision || *estimate.rounds_to_precision <= estimate.rounds) return "";
  const int more = *estimate.rounds_to_precision - estimate.rounds;
  // With 120 rounds wanted, 80 done and 3 s for each, 40 more rounds take 120 s, printed as "about
  // 2 min more".
  const double seconds = more * seconds_per_round;
  const std::string aim = concat({" more for +-", percent_text(precision_percent), "%"});
  if (seconds > 0 && std::isfinite(seconds))
    return concat({", about ", duration_text(seconds), aim});
  // Written as a negation so that NaN also counts as an unknown time; the number of rounds is then
  // given instead. A positive time whose product is not finite adds nothing.
  if (!(seconds_per_round > 0)) return concat({", about ", std::to_string(more), " rounds", aim});
  return "";
}

}  // namespace

std::string verdict_cell(const Estimate& estimate, double seconds_per_round, int group, RatioOf of,
                         double precision_percent) {
  // Only an undecided verdict with a bounded interval has a range to tell; the other cases read
  // the same in both kinds of cell.
  if (estimate.verdict != Verdict::undecided || !estimate.bounded)
    return compact_verdict_cell(estimate, seconds_per_round, group, of, precision_percent);
  return concat({"undecided: +-", percent_text(estimate.reached_percent), "% reached, ",
                 range_words(estimate.low, estimate.high, group, of),
                 precision_words(estimate, seconds_per_round, precision_percent)});
}

std::string compact_verdict_cell(const Estimate& estimate, double seconds_per_round, int group,
                                 RatioOf of, double precision_percent) {
  if (estimate.verdict != Verdict::undecided) return verdict_words(estimate.verdict, group, of);
  // Must come before the text below, which gives a half-width that only a bounded interval has.
  if (!estimate.bounded) return "undecided: the interval lies beyond the range of numbers";
  return concat({"undecided: +-", percent_text(estimate.reached_percent), "% reached",
                 precision_words(estimate, seconds_per_round, precision_percent)});
}

}  // namespace results::blocks
