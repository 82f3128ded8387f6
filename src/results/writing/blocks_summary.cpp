// The paired-blocks summary: the estimates come from estimate_all over the
// comparison's blocks, so the program that measured them and the results
// tool that reads them back print the same table.
#include "results/writing/blocks_summary.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "common/signal_names.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/number.hpp"
#include "results/writing/statistics_writer.hpp"
#include "results/writing/text_grid.hpp"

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

// The unit words of the whole-run summary: the ratio is the same in any unit.
std::string_view unit_cell(Test test) { return is_file_handling(test) ? "files/sec" : "MB/sec"; }

// "A B B A, then B A A B": the first two rounds' orders.
std::string method_order(std::size_t directories) {
  std::string order;
  for (int round = 0; round < 2; round++) {
    if (round == 1) order += ", then ";
    bool first = true;
    for (int index : round_order(static_cast<int>(directories), round)) {
      if (!first) order += ' ';
      first = false;
      order += static_cast<char>('A' + (index < 26 ? index : 25));
    }
  }
  return order;
}

void write_header(std::ostream& out, const BlocksComparison& comparison) {
  const std::size_t d = comparison.directories.size();
  const Settings& settings = comparison.settings;
  const int family = family_size(static_cast<int>(d));
  out << "Paired blocks: each round runs a test's blocks in every directory in turn\n("
      << (d <= 4 ? method_order(d) : std::string("forward, then backward")) << "), about "
      << format_significant(comparison.block_seconds, 3) << " s each, " << comparison.threads
      << (comparison.threads == 1 ? " thread" : " threads") << " in the overall scope; time "
      << duration_text(comparison.time_budget_seconds) << ".\n"
      << "Ratio: directory / reference [1], from the mean log rate of each round's\n"
      << "blocks (round 0 left out). Intervals: Student t (" << batch_count - 1
      << " df) on the variance of\n"
      << batch_count << " batch means of whole turns, the larger over the rounds after the\n"
      << "first " << first_stage_rounds(static_cast<int>(d))
      << " (which alone fixed their number) and over all, Bonferroni over " << family
      << "\nheadline figures: "
      << "all of them hold together but for a chance of alpha = "
      << format_significant(settings.alpha, 6) << ".\nPrecision aimed at: +-"
      << format_significant(settings.precision_percent, 6) << "%; ";
  if (settings.margin_percent > 0) {
    out << "margin: +-" << format_significant(settings.margin_percent, 6)
        << "% (equal within it, higher or lower beyond it).\n";
  } else {
    out << "no margin.\n";
  }
}

}  // namespace

EstimateIndex::EstimateIndex(const BlocksComparison& comparison)
    : estimates_(estimate_all(comparison.blocks, comparison.directories, comparison.settings)) {
  for (const FigureEstimate& figure : estimates_) {
    found_[{figure.test, figure.scope, figure.directory}] = &figure;
  }
}

const FigureEstimate* EstimateIndex::find(Test test, Scope scope,
                                          const std::string& directory) const {
  auto at = found_.find({test, scope, directory});
  return at == found_.end() ? nullptr : at->second;
}

std::string missing_cell(const BlocksComparison& comparison, Test test, Scope scope) {
  for (const Unfinished& figure : comparison.unfinished) {
    if (figure.test != test || figure.scope != scope) continue;
    if (figure.rounds == 0) {
      return concat({"not started: ", duration_text(figure.left_seconds),
                     " left, its first stage needs about ", duration_text(figure.needed_seconds)});
    }
    return "cut short: the time ran out in its first stage";
  }
  return concat(
      {"too few rounds (",
       std::to_string(first_stage_rounds(static_cast<int>(comparison.directories.size()))),
       " needed)"});
}

std::string stalls_line(const BlocksComparison& comparison) {
  const std::vector<int> stalls = count_stalls(comparison.blocks, comparison.directories);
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

std::string verdict_cell(const Estimate& estimate, double seconds_per_round) {
  if (estimate.verdict != Verdict::undecided) return verdict_word(estimate.verdict);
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

void write_blocks_summary(std::ostream& out, const BlocksComparison& comparison) {
  const std::vector<std::string>& directories = comparison.directories;
  out << "Groups:\n";
  for (std::size_t i = 0; i < directories.size(); i++) {
    const Environment* environment =
        i < comparison.environments.size() && comparison.environments[i]
            ? &*comparison.environments[i]
            : nullptr;
    std::string caption = printable(directories[i]);
    if (environment && !environment->directory.empty()) {
      caption += concat({": ", printable(environment->directory)});
    }
    write_group_entry(out, i + 1, caption, environment);
  }
  out << '\n';
  if (directories.size() < 2) {
    if (comparison.latency_measured) {
      out << "One directory: its latency alone, no rate figures and no ratios.\n";
    } else {
      out << "Too few directories to compare: at least two are needed.\n";
    }
    return;
  }
  write_header(out, comparison);
  out << '\n';
  if (comparison.stopped_by) {
    out << "Stopped by " << ::signal_name(*comparison.stopped_by)
        << ": the figures come from the rounds done before it.\n";
  }
  for (const Overrun& overrun : comparison.overruns) {
    out << "The first stage of " << test_name(overrun.test) << ' ' << scope_name(overrun.scope)
        << " took " << duration_text(overrun.seconds) << ", "
        << duration_text(overrun.seconds - overrun.share_seconds) << " over its share of "
        << duration_text(overrun.share_seconds) << ".\n";
  }
  if (comparison.stopped_by || !comparison.overruns.empty()) out << '\n';

  const EstimateIndex estimates(comparison);
  std::vector<GridRow> rows{
      {"test", "scope", "unit", "groups", "rounds", "ratio", "low", "high", "verdict"}};
  for (Test test : all_tests) {
    for (Scope scope : {Scope::single, Scope::overall}) {
      for (std::size_t i = 1; i < directories.size(); i++) {
        GridRow row{std::string(test_name(test)), std::string(scope_name(scope)),
                    std::string(unit_cell(test)), concat({"[1] vs [", std::to_string(i + 1), "]"})};
        if (const FigureEstimate* figure = estimates.find(test, scope, directories[i])) {
          const Estimate& e = figure->estimate;
          row.insert(row.end(),
                     {std::to_string(e.rounds), bounded_text(e, e.ratio), bounded_text(e, e.low),
                      bounded_text(e, e.high), verdict_cell(e, figure->seconds_per_round)});
        } else {
          const std::size_t rounds =
              round_log_ratios(comparison.blocks, directories, test, scope, directories[i]).size();
          row.insert(row.end(), {std::to_string(rounds), "-", "-", "-",
                                 missing_cell(comparison, test, scope)});
        }
        rows.push_back(std::move(row));
      }
    }
  }
  print_grid(out, rows, {0, 1, 2, 3, 8});
  out << '\n' << stalls_line(comparison) << '\n';
}

}  // namespace results::blocks
