// The paired-blocks summary, formatted from the comparison's analysis, so
// the program that measured the blocks and the results tool that reads
// them back print the same table.
#include "results/writing/blocks_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/signal_names.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/number.hpp"
#include "results/writing/statistics_writer.hpp"
#include "results/writing/text_grid.hpp"

namespace results::blocks {

namespace {

// The unit words of the whole-run summary: the ratio is the same in any unit.
std::string_view unit_cell(Test test) { return is_file_handling(test) ? "files/sec" : "MB/sec"; }

// "A B B A, then B A A B": the first two rounds' orders.
std::string method_order(std::size_t directories) {
  // Index 0 becomes A, 1 becomes B and so on; indexes past 25 all become Z, which keeps the
  // character a letter. The header calls this for at most four directories.
  std::string order;
  for (int round = 0; round < 2; round++) {
    if (round == 1) order += ", then ";
    // Reset for each round, so that no second space follows ", then ".
    bool first = true;
    for (int index : round_order(static_cast<int>(directories), round)) {
      if (!first) order += ' ';
      first = false;
      order += static_cast<char>('A' + (index < 26 ? index : 25));
    }
  }
  return order;
}

// Needs at least two directories, which the caller checks first. The family size and the length of
// the first stage are worked out from the number of directories, so the text follows the same
// functions as the model.
void write_header(std::ostream& out, const BlocksComparison& comparison) {
  const std::size_t d = comparison.directories.size();
  const Settings& settings = comparison.settings;
  const int family = family_size(static_cast<int>(d));
  // Up to four directories the order is spelled out in letters; with more, the words say it in
  // less room.
  out << "Paired blocks: each round runs a test's blocks in every directory in turn\n("
      << (d <= 4 ? method_order(d) : std::string("forward, then backward")) << "), about "
      << format_significant(comparison.block_seconds, 3) << " s each"
      << (comparison.processes > 0 ? "; " : ", ");
  if (comparison.processes > 0) {
    // Sorts a copy, because the comparison's own list is in rank order and must stay so. Sorting
    // has to come first, since unique drops only equal neighbours: b, a, b becomes a, b and prints
    // "3 processes on 2 hosts".
    std::vector<std::string> hosts = comparison.hosts;
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    out << comparison.processes << (comparison.processes == 1 ? " process" : " processes") << " on "
        << hosts.size() << (hosts.size() == 1 ? " host" : " hosts")
        << " at once in\nthe all-clients scope, process 0 alone in the one-client scope; time ";
  } else {
    out << comparison.threads << (comparison.threads == 1 ? " thread" : " threads")
        << " in the overall scope; time ";
  }
  out << duration_text(comparison.time_budget_seconds) << ".\n"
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
  // A margin of 0 means that none was asked for.
  if (settings.margin_percent > 0) {
    out << "margin: +-" << format_significant(settings.margin_percent, 6)
        << "% (equal within it, faster or slower beyond it).\n";
  } else {
    out << "no margin.\n";
  }
}

// A line for each figure whose ratio moved while it was measured, by more
// than its batches' scatter explains.
void write_drifts(std::ostream& out, const BlocksAnalysis& analysis) {
  // Prints nothing unless a figure has a drift line and that line is marked as moved, so the
  // caller can call it without a check.
  for (const FigureRow& figure : analysis.figures) {
    if (!figure.drift || !figure.drift->moved) continue;
    const Drift& drift = *figure.drift;
    // The sign is chosen apart from the size, which is taken as an absolute value and relative to
    // the first ratio. From 1.000 to 1.050 gives "+5.0%", from 1.250 to 1.000 gives "-20.0%".
    out << "Drift: " << test_name(figure.test) << ' ' << scope_name(figure.scope) << " [1] vs ["
        << figure.group + 1 << "] moved from " << ratio_text(drift.first_ratio) << " to "
        << ratio_text(drift.last_ratio) << " ("
        << (drift.last_ratio >= drift.first_ratio ? "+" : "-")
        << percent_text(std::abs(drift.last_ratio / drift.first_ratio - 1) * 100)
        << "%) from its first batch to its last: the set-ups' difference changed while they "
           "were measured, and more time narrows its interval little.\n";
  }
}

// How many times as much, in two figures below 10 and whole above.
std::string times_text(double times) {
  // For example, 12.6 becomes "13".
  return times < 10 ? format_significant(times, 2) : std::to_string(std::llround(times));
}

// A line for each figure whose interval is wider than the precision
// aimed at, with why, as its blocks tell it.
void write_short_of_precision(std::ostream& out, const BlocksComparison& comparison,
                              const BlocksAnalysis& analysis) {
  // Both parts are needed: the reason says why the interval is too wide, and the estimate gives
  // the half-width that was reached.
  for (const FigureRow& figure : analysis.figures) {
    if (!figure.short_of_precision || !figure.estimate) continue;
    const ShortOfPrecision& s = *figure.short_of_precision;
    out << "Short of +-" << format_significant(comparison.settings.precision_percent, 6)
        << "%: " << test_name(figure.test) << ' ' << scope_name(figure.scope) << " [1] vs ["
        << figure.group + 1 << "] at +-" << percent_text(figure.estimate->estimate.reached_percent)
        << "% (";
    // The text before this has opened a parenthesis. Each case must close it, and the full stop
    // after the switch ends the sentence, so a new reason needs a case that does the same.
    switch (s.reason) {
      case ShortReason::stall:
        // One stalled round reads "a stall in 1 of its rounds", three read "stalls in 3 of its
        // rounds".
        out << (s.stalled_rounds == 1 ? "a stall in " : "stalls in ") << s.stalled_rounds
            << " of its rounds)";
        break;
      case ShortReason::drift:
        out << "a drift: its ratio moved while it was measured)";
        break;
      case ShortReason::swings:
        out << "swings: its ratio moves over longer spans than its first stage saw, its rounds "
               "varying "
            << times_text(s.variance_growth) << " times as much, and more time narrows it little)";
        break;
      case ShortReason::time:
        out << "the time: the budget held " << figure.estimate->estimate.rounds << " of the ";
        // A number of 0 or less stands for more rounds than can be counted, so it must not be
        // printed as a count.
        if (s.wanted_rounds > 0) {
          out << s.wanted_rounds << " rounds its variance asks for";
        } else {
          out << "rounds its variance asks for, more than can be counted";
        }
        // Growth below twice the first stage's variance is left unsaid: 1.6 adds nothing, while
        // 2.4 adds a clause to explain why the budget fell short.
        if (s.variance_growth >= 2) {
          out << "; its rounds varied " << times_text(s.variance_growth)
              << " times as much as its first stage";
        }
        out << ")";
        break;
    }
    out << ".\n";
  }
}

// Under an MPI job's table: what held its all-clients figures back, per
// directory, and a sentence for each host that ended last in most blocks
// of a figure.
void write_stragglers(std::ostream& out, const BlocksAnalysis& analysis) {
  // Returns before the blank line and the explanation, so a comparison without such rows shows no
  // trace of this section.
  if (analysis.stragglers.empty()) return;
  out << "\nAll clients, medians over each figure's blocks after round 0: the aggregate / the sum "
         "of\nthe processes' rates (1 when every span fills the window), the longest span / the "
         "median\nspan, and the hosts whose processes ended last, in how many blocks.\n";
  std::vector<GridRow> rows{
      {"test", "group", "blocks", "aggregate/sum", "longest/median", "ended last"}};
  for (const Stragglers& row : analysis.stragglers) {
    std::string last;
    // Joins the hosts with their block counts in the order the analysis gives them, as in "a 5, b
    // 2". Host names pass through printable, as labels do elsewhere in the summary.
    for (const HostEnds& host : row.ended_last) {
      if (!last.empty()) last += ", ";
      last += concat({printable(host.host), " ", std::to_string(host.blocks)});
    }
    rows.push_back({std::string(test_name(row.test)),
                    concat({"[", std::to_string(row.group + 1), "]"}), std::to_string(row.blocks),
                    ratio_text(row.aggregate_to_sum), ratio_text(row.longest_to_median), last});
  }
  // The numbers are the indexes of the columns that hold words: test, group and ended last. They
  // must be changed along with the heading row when a column is added or moved.
  print_grid(out, rows, {0, 1, 5});
  for (const Stragglers& row : analysis.stragglers) {
    // An empty name means that no host was last often enough to be named.
    if (row.mostly_last.empty()) continue;
    // The count is taken from the first entry of ended_last, so the host in mostly_last must be
    // that entry, and the list must not be empty when the name is set.
    out << "Mostly last: " << printable(row.mostly_last) << " ended last in "
        << row.ended_last.front().blocks << " of " << row.blocks << " all-clients blocks of "
        << test_name(row.test) << " in [" << row.group + 1 << "].\n";
  }
}

// The signal that stopped the comparison, if one did.
void write_stopped(std::ostream& out, const BlocksAnalysis& analysis) {
  // Called on both paths of the summary, so a stopped run is reported even when there is nothing
  // to compare.
  if (analysis.stopped_by) {
    out << "Stopped by " << ::signal_name(*analysis.stopped_by)
        << ": the figures come from the rounds done before it.\n";
  }
}

}  // namespace

// Prints from top to bottom: groups, method, what disturbed the run, the table, then notes on
// single figures. It only formats; the estimates and verdicts are taken from the analysis as they
// are. With fewer than two directories it ends after the groups and a sentence saying so.
void write_blocks_summary(std::ostream& out, const BlocksComparison& comparison,
                          const BlocksAnalysis& analysis) {
  const std::vector<std::string>& directories = comparison.directories;
  out << "Groups:\n";
  for (std::size_t i = 0; i < directories.size(); i++) {
    // The index is checked before the entry is read, because the list of environments may be
    // shorter than that of the directories. A missing or empty entry gives a null pointer, and the
    // group is then listed by its label alone. The pointer refers into the comparison, so nothing
    // is copied.
    const Environment* environment =
        i < comparison.environments.size() && comparison.environments[i]
            ? &*comparison.environments[i]
            : nullptr;
    std::string caption = printable(directories[i]);
    // The caption is the label, followed by the environment's directory when one is recorded:
    // "label: directory".
    if (environment && !environment->directory.empty()) {
      caption += concat({": ", printable(environment->directory)});
    }
    write_group_entry(out, i + 1, caption, environment);
  }
  out << '\n';
  // A ratio needs a reference and one other directory, so the header and the table would have
  // nothing to say here.
  if (directories.size() < 2) {
    if (comparison.latency_measured) {
      out << "One directory: its latency alone, no rate figures and no ratios.\n";
    } else {
      out << "Too few directories to compare: at least two are needed.\n";
    }
    write_stopped(out, analysis);
    return;
  }
  write_header(out, comparison);
  out << '\n';
  write_stopped(out, analysis);
  // The excess is worked out before rounding. A first stage of 95 s with a share of 60 s reads
  // "took 95 s, 35 s over its share of 60 s".
  for (const Overrun& overrun : comparison.overruns) {
    out << "The first stage of " << test_name(overrun.test) << ' ' << scope_name(overrun.scope)
        << " took " << duration_text(overrun.seconds) << ", "
        << duration_text(overrun.seconds - overrun.share_seconds) << " over its share of "
        << duration_text(overrun.share_seconds) << ".\n";
  }
  // Closes the block of notices with a blank line. Without notices, the blank line after the
  // header already separates it from the table.
  if (analysis.stopped_by || !comparison.overruns.empty()) out << '\n';

  std::vector<GridRow> rows{
      {"test", "scope", "unit", "groups", "rounds", "ratio", "low", "high", "verdict"}};
  for (const FigureRow& figure : analysis.figures) {
    // Starts a row with the five cells that a figure has with or without an estimate. Either
    // branch below must add exactly four more, to match the nine headings.
    GridRow row{std::string(test_name(figure.test)), std::string(scope_name(figure.scope)),
                std::string(unit_cell(figure.test)),
                concat({"[1] vs [", std::to_string(figure.group + 1), "]"}),
                std::to_string(figure.rounds)};
    if (figure.estimate) {
      const Estimate& e = figure.estimate->estimate;
      // When the interval is not bounded, bounded_text puts "-" in all three number cells, and the
      // verdict cell says why.
      row.insert(row.end(),
                 {bounded_text(e, e.ratio), bounded_text(e, e.low), bounded_text(e, e.high),
                  verdict_cell(e, figure.estimate->seconds_per_round, figure.group + 1,
                               RatioOf::rate, comparison.settings.precision_percent)});
    } else {
      // Three dashes stand for ratio, low and high, so that the reason lands in the verdict
      // column.
      row.insert(row.end(), {"-", "-", "-", missing_cell(figure, analysis.directories)});
    }
    rows.push_back(std::move(row));
  }
  // The word columns again: test, scope, unit, groups and verdict. The numbers between them are
  // left out of the list.
  print_grid(out, rows, {0, 1, 2, 3, 8});
  // The bulk blocks measure something else than the benchmark's figures
  // of the same name, which can rank the directories the other way.
  out << "Bulk rows time copies from a buffer already in memory; a whole run's one read also "
         "faults in a fresh buffer (doc/comparison.md).\n";
  // These three print nothing when no figure calls for them; the stalls line at the end is always
  // printed.
  write_drifts(out, analysis);
  write_short_of_precision(out, comparison, analysis);
  write_stragglers(out, analysis);
  out << '\n' << stalls_line(analysis.stalls) << '\n';
}

}  // namespace results::blocks
