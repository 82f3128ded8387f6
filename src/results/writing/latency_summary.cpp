// Prints the latency table from the comparison's analysis, so that the
// comparison program and the results tool print the same bytes.
#include "results/writing/latency_summary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/signal_names.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/writing/blocks_words.hpp"
#include "results/writing/text_grid.hpp"

namespace results::latency {

namespace rb = results::blocks;

// Turns the analysed latencies into the text report. write_latency_summary drives it: the
// explanatory header, the grid of distributions, the lines on figures missing or cut short, the
// slowest hosts' grid and, with two or more directories, the grid of ratios followed by the ratios
// left out. The small text helpers share a convention, "-" for a value that cannot be shown and
// "?" for a directory the comparison does not name, so that such a cell is still filled and the
// columns keep their places. The figures arrive already computed in the analysis.
std::string microseconds_text(double ns) {
  if (!std::isfinite(ns) || ns < 0) return "-";
  const double us = ns / 1000.0;
  char text[48];
  // Three significant digits, trailing zeros kept; whole microseconds
  // from 100 on.
  int decimals = 0;
  // The power of ten sets the decimals: 7.4 has floor(log10) 0 and gets 2 ("7.40"), 0.052 has -2
  // and gets 4 ("0.0520"). The cap of 9 bounds the text for tiny values, and 0 is kept away from
  // the logarithm and prints as "0".
  if (us > 0 && us < 100) decimals = std::min(9, 2 - static_cast<int>(std::floor(std::log10(us))));
  std::snprintf(text, sizeof text, "%.*f", decimals, us);
  return text;
}

// Tells apart just the two percentiles that ratios are made of: whatever lies above the median is
// called "p99", so 0.9 would be too. Use percentile_column for the other percentiles of the table.
const char* percentile_word(double p) { return p > 0.5 ? "p99" : "p50"; }

std::string percentile_column(double p) {
  char text[32];
  // %g drops trailing zeros, so 0.5 gives "p50" and 0.999 gives "p99.9".
  std::snprintf(text, sizeof text, "p%g", p * 100);
  return text;
}

namespace {

// A share of the cycle in per cent: "41%", "4.5%", "0.6%".
std::string share_text(double share) {
  if (!std::isfinite(share) || share < 0) return "-";
  char text[16];
  // The limit is 9.95 rather than 10 because one decimal would round 9.96 up to "10.0%"; it prints
  // as "10%" instead, while 9.94 still prints as "9.9%".
  std::snprintf(text, sizeof text, share * 100 < 9.95 ? "%.1f%%" : "%.0f%%", share * 100);
  return text;
}

// The directory's group number, 1 for the reference; 0 when the
// comparison does not name it.
int group_number(const rb::BlocksComparison& comparison, const std::string& directory) {
  // The number is the position in the comparison's list plus one, so the order of that list fixes
  // the numbers shown throughout the report.
  for (std::size_t i = 0; i < comparison.directories.size(); i++) {
    if (comparison.directories[i] == directory) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string group_of(const rb::BlocksComparison& comparison, const std::string& directory) {
  const int group = group_number(comparison, directory);
  return group == 0 ? "?" : concat({"[", std::to_string(group), "]"});
}

void write_header(std::ostream& out, const rb::BlocksComparison& comparison,
                  const LatencyTable& table) {
  // A count of processes above 0 selects the wording for clients and processes; otherwise the text
  // speaks of threads and the team. The two texts explain the same columns, so a change of meaning
  // belongs in both.
  if (comparison.processes > 0) {
    out << "Latency per call, in microseconds: each call timed on its own, in its directory's\n"
           "latency blocks (every round, both blocks and, in the all-clients scope, every\n"
           "process's calls merged); the kernel's and the file system's work for the call and\n"
           "the stream library's around it, not the device's (nothing asks it to commit).\n"
           "Percentiles to within 0.8 %; one with fewer than 10 / (1 - p) calls behind it is\n"
           "\"-\". The bulk write and read are one call per block: their rows come from the\n"
           "rate blocks' times, exact (in the all-clients scope, the window from the first\n"
           "start to the last end). share: the call's mean over its cycle's, its test's calls'\n"
           "means added.\n";
  } else {
    out << "Latency per call, in microseconds: each call timed on its own, in its directory's\n"
           "latency blocks (every round, both blocks and every thread); the kernel's and the\n"
           "file system's work for the call and the stream library's around it, not the "
           "device's\n"
           "(nothing asks it to commit). Percentiles to within 0.8 %; one with fewer than\n"
           "10 / (1 - p) calls behind it is \"-\". The bulk write and read are one call per\n"
           "block: their rows come from the rate blocks' times, exact (in the team, the "
           "slowest\n"
           "thread's). share: the call's mean over its cycle's, its test's calls' means "
           "added.\n";
  }
  // With a single directory there is no ratio to explain, and write_latency_summary prints no
  // ratios' grid either.
  if (comparison.directories.size() < 2) return;
  char alpha[32];
  std::snprintf(alpha, sizeof alpha, "%g", comparison.settings.alpha);
  out << "Ratios of p50 and p99, directory / reference: higher means slower calls. Each is\n"
         "the mean log ratio over "
      << rb::batch_count
      << " batches of whole turns, from the batches' merged calls;\n"
         "the "
      << table.family << " intervals (Bonferroni, alpha " << alpha
      << ") are a family of their own and hold\n"
         "together but for alpha; the rate table's promise is unchanged. p99 has an interval\n"
         "only with at least "
      << min_tail_calls
      << " calls beyond it in every batch. No interval is narrower than\n"
         "the two percentiles' cells and the clock's step allow (a bound marked * is theirs:\n"
         "the batches alone gave less); ";
  // The step widens the intervals, so an unrecorded one is stated together with the 0 ns assumed
  // in its place.
  if (comparison.clock_step_ns) {
    out << "the clock's step was " << *comparison.clock_step_ns << " ns.\n";
  } else {
    out << "this comparison's files do not record the clock's\n"
           "step, taken as 0 ns.\n";
  }
}

// A bound of a ratio's interval, marked when it is the resolution's.
std::string bound_text(const RatioEstimate& ratio, double bound, double resolution) {
  const std::string text = rb::bounded_text(ratio.estimate, bound);
  // at_resolution holds for the ratio as a whole, so the comparison finds which of its two bounds
  // is the resolution's; one may carry the mark without the other. The equality is exact and needs
  // the bound to be the very value held in the resolution, not one computed again.
  return ratio.at_resolution && ratio.estimate.bounded && bound == resolution ? text + "*" : text;
}

// What keeps a figure's batches from giving ratios, as the "No ratios
// for" line says it.
std::string batch_fault_words(const rb::BlocksComparison& comparison,
                              const rb::LatencyFigureState& figure, int directories) {
  const FigureBatches& rule = figure.batch_rule;
  const std::string batch = std::to_string(rule.batch);
  // The index is tested for being negative before the cast, which would turn -1 into a huge
  // position. An index outside the list gives "?".
  const std::string group =
      rule.directory >= 0 &&
              static_cast<std::size_t>(rule.directory) < comparison.directories.size()
          ? group_of(comparison, comparison.directories[static_cast<std::size_t>(rule.directory)])
          : "?";
  // The faults without a case here, uneven and too_few_rounds among them, leave the switch and are
  // explained by the counts found and the counts needed.
  switch (rule.fault) {
    case BatchFault::missing:
      // A call index outside the table of calls leaves the name out of the sentence instead of
      // reading past the table.
      return rule.call >= 0 && rule.call < call_count
                 ? concat({"batch ", batch, " of ", calls[static_cast<std::size_t>(rule.call)].name,
                           " is missing in ", group})
                 : concat({"batch ", batch, " is missing in ", group});
    case BatchFault::mixed_rounds:
      return concat({"the rows of batch ", batch, " in ", group, " disagree on its rounds"});
    case BatchFault::directories_differ:
      return concat({"the batches' rounds differ between directories (batch ", batch, ")"});
    default:
      break;
  }
  // The rounds needed per batch depend on the number of directories, through turn_rounds, which is
  // why the caller passes it in.
  return concat({std::to_string(figure.rounds), " rounds in ", std::to_string(figure.batches),
                 " batches; ", std::to_string(rb::batch_count),
                 " batches of equal rounds, at least ",
                 std::to_string(rb::turn_rounds(directories)), " each, are needed"});
}

// A line for each ratio left out because a percentile of it is 0 ns.
void write_zero_percentiles(std::ostream& out, const rb::BlocksComparison& comparison,
                            const LatencyTable& table) {
  // These ratios are absent from the grid, since a percentile of 0 ns has no logarithm to average;
  // the lines here account for them.
  for (const ZeroPercentile& zero : table.zero_percentiles) {
    out << "No ratio for " << test_name(zero.test) << ' ' << scope_name(zero.scope) << ' '
        << calls[static_cast<std::size_t>(zero.call)].name << " [1] vs "
        << group_of(comparison, zero.directory) << ' ' << percentile_word(zero.p)
        << ": a batch's percentile is 0 ns, which has no ratio.\n";
  }
}

// The verdict cell of a latency ratio: the rate table's words, or why a
// ratio the resolution leaves unbounded is undecided.
std::string ratio_verdict_cell(const RatioEstimate& ratio, int group) {
  // This case comes first because verdict_cell sees the estimate alone and is not told that the
  // resolution took its bounds away.
  if (ratio.at_resolution && !ratio.estimate.bounded)
    return "undecided: a percentile lies within the clock's step of 0 or past the last bucket";
  return rb::verdict_cell(ratio.estimate, 0, group, rb::RatioOf::latency, 0);
}

// "after 6 of its 10 rounds", "after its round 0, before any of its 10
// rounds", or without the plan when it is not known.
std::string rounds_done_words(const rb::Unfinished& figure) {
  const std::string done = std::to_string(figure.rounds);
  // Must be tested before the next case, which 0 of 10 rounds would satisfy too and word as "after
  // 0 of its 10 rounds".
  if (figure.rounds == 0 && figure.planned_rounds > 0)
    return concat({"after its round 0, before any of its ", std::to_string(figure.planned_rounds),
                   " rounds"});
  if (figure.planned_rounds > figure.rounds)
    return concat({"after ", done, " of its ", std::to_string(figure.planned_rounds), " rounds"});
  // Reached when the plan is unknown (planned_rounds 0) or no larger than the rounds done; the
  // plan is then left out.
  return concat({"after ", done, figure.rounds == 1 ? " round" : " rounds"});
}

// A line for each latency figure without rows (the time ran out before
// it could begin or within its round 0, a signal stopped the comparison,
// or a call failed in an earlier one), for each the time cut short, and
// for each whose batches cannot give ratios otherwise.
void write_missing_figures(std::ostream& out, const rb::BlocksComparison& comparison,
                           const rb::BlocksAnalysis& analysis) {
  const int d = analysis.directories;
  for (const rb::LatencyFigureState& figure : analysis.latency_figures) {
    const std::string name = concat({test_name(figure.test), " ", scope_name(figure.scope)});
    const bool cut_short = figure.end == rb::LatencyEnd::cut_short;
    // The chain gives a figure at most one line, so its order matters: the specific ends come
    // before the general test for a figure without rows. For not_started and cut_short, unfinished
    // is dereferenced unchecked and must be set.
    if (figure.end == rb::LatencyEnd::not_started) {
      out << "Not measured: " << name << " (" << rb::not_started_words(*figure.unfinished)
          << ").\n";
    } else if (cut_short && !figure.measured) {
      out << "Not measured: " << name << " (no latency rows; the time ran out "
          << rounds_done_words(*figure.unfinished) << ").\n";
    } else if (figure.end == rb::LatencyEnd::stopped) {
      out << "Not measured: " << name << " (no latency rows; "
          << ::signal_name(analysis.stopped_by.value_or(0))
          << " stopped the comparison before it).\n";
    } else if (!figure.measured) {
      // No end recorded tells the cause here, so the words name both possibilities.
      out << "Not measured: " << name << " (no latency rows; the time or a failure ended the "
          << "comparison before it).\n";
    } else if (cut_short) {
      out << "Cut short: " << name << " (the time ran out " << rounds_done_words(*figure.unfinished)
          << "; its distributions count them";
      // Ratios are mentioned only when there are two directories to compare and the batches do not
      // suffice.
      if (d >= 2 && !figure.ratios_possible)
        out << ", its ratios need all " << rb::batch_count << " batches";
      out << ").\n";
    } else if (figure.end == rb::LatencyEnd::stopped_within) {
      out << "Cut short: " << name << " (" << ::signal_name(analysis.stopped_by.value_or(0))
          << " stopped the comparison within it, after " << figure.rounds
          << (figure.rounds == 1 ? " round" : " rounds") << " in " << figure.batches << " of its "
          << rb::batch_count << " batches; its distributions count them";
      if (d >= 2 && !figure.ratios_possible)
        out << ", its ratios need all " << rb::batch_count << " batches";
      out << ").\n";
    }
    // A figure cut short has its line; its batches' other faults have one.
    const bool told = (cut_short || figure.end == rb::LatencyEnd::stopped_within) &&
                      (figure.batch_rule.fault == BatchFault::uneven ||
                       figure.batch_rule.fault == BatchFault::too_few_rounds);
    // Adds the reason to a measured figure that gives no ratios. A figure cut short with too few
    // rounds is already told above; one cut short with a missing batch is not, and gets this
    // second line.
    if (figure.measured && d >= 2 && !figure.ratios_possible && !told) {
      out << "No ratios for " << name << ": " << batch_fault_words(comparison, figure, d) << ".\n";
    }
  }
}

}  // namespace

// An MPI job's all-clients calls: the slowest host's beside every
// process's, per call and directory.
void write_slowest_hosts(std::ostream& out, const rb::BlocksComparison& comparison,
                         const rb::BlocksAnalysis& analysis) {
  // Without per-host distributions not even the heading is printed.
  if (analysis.host_latency.empty()) return;
  out << "\nThe slowest host's calls (the highest p99; p50 where none has one) beside all\n"
         "clients', in the all-clients scope, in microseconds:\n";
  std::vector<GridRow> rows{
      {"test", "call", "group", "host", "count", "p50", "p99", "all p50", "all p99"}};
  auto text = [](const std::optional<double>& value) {
    return value ? microseconds_text(*value) : std::string("-");
  };
  for (const HostDistribution& host : analysis.host_latency) {
    // The analysis has already marked the slowest hosts; the others are passed over.
    if (!host.slowest) continue;
    const CallDistribution& d = host.distribution;
    // Finds the merged distribution for the same call, scope and directory. It stays null when
    // there is none, and the two "all" cells then read "-".
    const CallDistribution* all = nullptr;
    for (const CallDistribution& c : analysis.latency.distributions) {
      if (c.call == d.call && c.scope == d.scope && c.directory == d.directory) all = &c;
    }
    // Positions 0 and 2 must stay p50 and p99 in the order of the percentiles, as the column heads
    // promise. The host's name goes through printable because it is outside text bound for a
    // terminal.
    rows.push_back({std::string(test_name(d.test)), std::string(call_name(d)),
                    group_of(comparison, d.directory), printable(host.host),
                    std::to_string(d.count), text(d.percentiles[0]), text(d.percentiles[2]),
                    all ? text(all->percentiles[0]) : "-", all ? text(all->percentiles[2]) : "-"});
  }
  // The indices are those of the columns of words (test, call, group, host); the other columns
  // hold figures. They must move with the columns.
  print_grid(out, rows, {0, 1, 2, 3});
}

void write_latency_summary(std::ostream& out, const rb::BlocksComparison& comparison,
                           const rb::BlocksAnalysis& analysis) {
  // Returns before the first line feed, so a comparison without latencies gains no output at all,
  // not even a blank line.
  if (!analysis.latency_measured) return;
  const LatencyTable& table = analysis.latency;
  out << '\n';
  write_header(out, comparison, table);
  out << '\n';
  // Rows may exist without any being timed. The grid would then hold nothing useful, so the report
  // says so, gives the reasons per figure and ends.
  if (std::none_of(table.distributions.begin(), table.distributions.end(),
                   [](const CallDistribution& d) { return is_timed(d); })) {
    out << "No latency figure was measured.\n";
    write_missing_figures(out, comparison, analysis);
    return;
  }
  GridRow heading{"test", "scope", "call", "group", "count", "mean", "share"};
  // The percentile heads come from table_percentiles and the cells below from each distribution's
  // percentiles, so the two must agree in length and order. An empty percentile prints "-" and
  // keeps its column.
  for (double p : table_percentiles) heading.push_back(percentile_column(p));
  heading.push_back("max");
  std::vector<GridRow> rows{heading};
  std::uint64_t past = 0;
  for (const CallDistribution& d : table.distributions) {
    GridRow row{std::string(test_name(d.test)), std::string(scope_name(d.scope)),
                std::string(call_name(d)),      group_of(comparison, d.directory),
                std::to_string(d.count),        microseconds_text(d.mean_ns),
                share_text(d.cycle_share)};
    for (const std::optional<double>& value : d.percentiles)
      row.push_back(value ? microseconds_text(*value) : "-");
    row.push_back(microseconds_text(d.max_ns));
    rows.push_back(std::move(row));
    // Summed over the rows of the grid, for the single note printed below it.
    past += d.past_last_bucket;
  }
  print_grid(out, rows, {0, 1, 2, 3});
  if (past > 0) {
    // The shift is made in 64 bits because the limit in nanoseconds can exceed an int. The integer
    // division gives whole seconds, rounded down: an exponent of 36 would read as 68 s.
    out << past << " calls took " << ((std::uint64_t{1} << top_exponent) / 1000000000u)
        << " s or more: counted in the last bucket, their percentiles only a lower bound.\n";
  }
  write_missing_figures(out, comparison, analysis);
  write_slowest_hosts(out, comparison, analysis);
  // The lines on missing figures and slowest hosts above apply to one directory as well; ratios
  // need a second.
  if (comparison.directories.size() < 2) return;
  out << '\n';
  // An empty grid is replaced by a sentence, but the ratios dropped for a percentile of 0 ns are
  // still listed, as they may be why it is empty.
  if (table.ratios.empty()) {
    out << "No ratio: no latency figure has a first stage of rounds with enough calls.\n";
    write_zero_percentiles(out, comparison, table);
    return;
  }
  std::vector<GridRow> ratios{
      {"test", "scope", "call", "groups", "pct", "rounds", "ratio", "low", "high", "verdict"}};
  for (const RatioEstimate& r : table.ratios) {
    const rb::Estimate& e = r.estimate;
    // Each bound is paired with the resolution's bound on the same side, so that bound_text can
    // mark it. The ratio's group counts from 0 and the printed groups from 1, hence the added one
    // for the verdict.
    ratios.push_back({std::string(test_name(r.test)), std::string(scope_name(r.scope)),
                      std::string(calls[static_cast<std::size_t>(r.call)].name),
                      concat({"[1] vs ", group_of(comparison, r.directory)}), percentile_word(r.p),
                      std::to_string(e.rounds), rb::bounded_text(e, e.ratio),
                      bound_text(r, e.low, r.resolution.low),
                      bound_text(r, e.high, r.resolution.high),
                      ratio_verdict_cell(r, static_cast<int>(r.group) + 1)});
  }
  // Column 9, the verdict, joins the first five as a column of words.
  print_grid(out, ratios, {0, 1, 2, 3, 4, 9});
  write_zero_percentiles(out, comparison, table);
}

}  // namespace results::latency
