// The paired-blocks summary as both programs print it: groups, method,
// signal and overrun lines, and one row per headline figure.
#include "results/writing/blocks_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sstream>

#include "blocks_support.hpp"

namespace {

using results::Scope;
using FigureTest = results::Test;
namespace blocks = results::blocks;

// Renders a hand-built BlocksComparison as text and checks its groups, notes and table rows, then
// the duration and verdict helpers on their own. sample() gives two headline figures 30 rounds
// each and a third only 10, and leaves the rest without blocks. Tests pass it, changed or not,
// through summary_of, and row_of picks out a line by its start. The expected ratios are worked by
// hand from the series, so a change to hand_series breaks them.
blocks::BlocksComparison sample() {
  blocks::BlocksComparison comparison;
  comparison.directories = {"ext4", "shm \x1b[31m"};
  results::Environment environment;
  environment.directory = "/srv/a";
  environment.filesystem = "ext4";
  // The second group has no environment, which covers a label printed without details below it.
  comparison.environments = {environment, std::nullopt};
  comparison.threads = 2;
  comparison.time_budget_seconds = 300;
  comparison.block_seconds = 0.05;
  const std::vector<std::pair<FigureTest, Scope>> figures{
      {FigureTest::files_streams, Scope::single}, {FigureTest::bytewise_write, Scope::overall}};
  // With 0.2 the ratio's interval, 1.189 to 1.533, lies above 1 and the row is settled; with 0 it
  // is 0.973 to 1.255, which contains 1, and the row stays undecided.
  const double shifts[] = {0.2, 0};
  for (std::size_t i = 0; i < figures.size(); i++) {
    for (const blocks::Block& block :
         results_test::blocks_table(results_test::hand_series(shifts[i]), comparison.directories,
                                    figures[i].first, figures[i].second)) {
      comparison.blocks.push_back(block);
    }
  }
  // Ten rounds only: too few for an estimate.
  for (const blocks::Block& block :
       results_test::blocks_table(std::vector<double>(10, 0.1), comparison.directories,
                                  FigureTest::bulk_read, Scope::single)) {
    comparison.blocks.push_back(block);
  }
  return comparison;
}

std::string summary_of(const blocks::BlocksComparison& comparison) {
  std::ostringstream out;
  blocks::write_blocks_summary(out, comparison, blocks::analyse(comparison));
  return out.str();
}

// The line that starts so, once runs of spaces are squeezed to one.
std::string row_of(const std::string& summary, const std::string& start) {
  std::istringstream lines(summary);
  std::string line;
  while (std::getline(lines, line)) {
    if (results_test::squeezed(line).rfind(start, 0) == 0) return results_test::squeezed(line);
  }
  // An empty string makes a missing row fail its comparison with the expected text.
  return "";
}

TEST(BlocksSummary, GroupsMethodAndOneRowPerFigure) {
  const std::string summary = summary_of(sample());
  // Groups with environments, the label escaped for the terminal.
  EXPECT_NE(summary.find("Groups:\n  [1] ext4: /srv/a\n      ext4"), std::string::npos) << summary;
  EXPECT_NE(summary.find("  [2] shm \\x1B[31m\n\n"), std::string::npos) << summary;
  EXPECT_EQ(summary.find('\x1b'), std::string::npos);
  EXPECT_NE(summary.find("Paired blocks"), std::string::npos);
  EXPECT_NE(summary.find("(A B B A, then B A A B)"), std::string::npos);
  EXPECT_NE(summary.find("Bonferroni over 12\nheadline figures: all of them hold together"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("alpha = 0.05"), std::string::npos);
  EXPECT_NE(summary.find("2 threads"), std::string::npos);
  EXPECT_EQ(summary.find("Stopped by"), std::string::npos);
  EXPECT_EQ(results_test::squeezed(row_of(summary, "test ")),
            "test scope unit groups rounds ratio low high verdict");
  // Mean 0.3, half-width 0.126929: e^0.3 = 1.350, e^0.173 = 1.189, e^0.427 = 1.533.
  EXPECT_EQ(results_test::squeezed(row_of(summary, "files-streams single")),
            "files-streams single files/sec [1] vs [2] 20 1.350 1.189 1.533 [2] faster");
  // The hand-worked table: 140 rounds would bring it to +-5 %, 120 more
  // of 4 blocks lasting 1000 / rate seconds each.
  const std::string undecided = results_test::squeezed(row_of(summary, "bytewise-write overall"));
  EXPECT_EQ(undecided.rfind("bytewise-write overall MB/sec [1] vs [2] 20 1.105 0.973 1.255 "
                            "undecided: +-13.5% reached, [2] from 2.7% slower to 25.5% faster, "
                            "about ",
                            0),
            0u)
      << undecided;
  EXPECT_TRUE(undecided.ends_with(" more for +-5.0%")) << undecided;
  EXPECT_EQ(results_test::squeezed(row_of(summary, "bulk-read single")),
            "bulk-read single MB/sec [1] vs [2] 10 - - - too few rounds (20 needed)");
  EXPECT_EQ(results_test::squeezed(row_of(summary, "files-descriptors overall")),
            "files-descriptors overall files/sec [1] vs [2] 0 - - - too few rounds (20 needed)");
  // The stalls, counted under the table: none in this table.
  EXPECT_NE(summary.find("\nStalls (rounds in which a block took over 5 times its figure's median "
                         "there): [1] 0, [2] 0.\n"),
            std::string::npos)
      << summary;
  // Twelve rows: every headline figure, estimated or not; and a line for
  // each of the two estimated ones, short of +-5 %.
  int rows = 0, short_of = 0;
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    const bool is_short = line.starts_with("Short of +-5%: ");
    short_of += is_short;
    rows += !is_short && line.find("[1] vs [2]") != line.npos;
  }
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(short_of, 2) << summary;
  EXPECT_NE(summary.find("\nShort of +-5%: bytewise-write overall [1] vs [2] at +-13.5% (the "
                         "time: the budget held 20 of the 140 rounds its variance asks "
                         "for).\n"),
            std::string::npos)
      << summary;
}

// A hand-made figure whose ratio climbs from batch to batch: one line
// tells how far and which way it moved, and its line short of the
// precision gives the drift as the reason.
TEST(BlocksSummary, ADriftIsToldWithHowFarItMoved) {
  blocks::BlocksComparison comparison;
  comparison.directories = {"a", "b"};
  comparison.threads = 1;
  comparison.settings.precision_percent = 1;
  std::vector<double> climbing;
  // Ten batches of four rounds, each batch 0.02 above the last and off the
  // line by -0.003, 0 or +0.003 in turn.
  for (int r = 0; r < 40; r++)
    climbing.push_back(0.2 + 0.02 * (r / 4) + 0.003 * ((r / 4) % 3 - 1) + (r % 2 ? 0.004 : -0.004));
  comparison.blocks = results_test::blocks_table(climbing, comparison.directories,
                                                 FigureTest::bytewise_read, Scope::single);
  const std::string summary = summary_of(comparison);
  // The line through the batch means: about e^0.2 = 1.221 at the first
  // batch, e^0.38 = 1.462 at the last, 19.8 % up.
  EXPECT_NE(summary.find("\nDrift: bytewise-read single [1] vs [2] moved from 1.221 to 1.462 "
                         "(+19.8%) from its first batch to its last: the set-ups' difference "
                         "changed while they were measured, and more time narrows its interval "
                         "little.\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("\nShort of +-1%: bytewise-read single [1] vs [2] at +-"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("(a drift: its ratio moved while it was measured).\n"), std::string::npos)
      << summary;
  // The same series without its climb: no drift line.
  std::vector<double> level;
  for (int r = 0; r < 40; r++) level.push_back(0.2 + (r % 2 ? 0.004 : -0.004) + 0.01 * (r % 3));
  comparison.blocks = results_test::blocks_table(level, comparison.directories,
                                                 FigureTest::bytewise_read, Scope::single);
  EXPECT_EQ(summary_of(comparison).find("Drift: "), std::string::npos);
}

TEST(BlocksSummary, SignalOverrunsAndMargin) {
  blocks::BlocksComparison comparison = sample();
  comparison.stopped_by = SIGTERM;
  comparison.overruns.push_back({FigureTest::bulk_write, Scope::overall, 20, 31.5});
  comparison.settings.margin_percent = 30;
  const std::string summary = summary_of(comparison);
  const std::size_t stopped = summary.find("Stopped by SIGTERM");
  EXPECT_NE(stopped, std::string::npos) << summary;
  EXPECT_LT(stopped, summary.find("test "));
  EXPECT_NE(summary.find("The first stage of bulk-write overall took 32 s, 12 s over its share "
                         "of 20 s."),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("margin: +-30%"), std::string::npos) << summary;
  // Within +-30 %: equal; 1.189 to 1.532 reaches beyond 1.3 on one side.
  EXPECT_EQ(results_test::squeezed(row_of(summary, "bytewise-write overall")),
            "bytewise-write overall MB/sec [1] vs [2] 20 1.105 0.973 1.255 equal");
  EXPECT_EQ(results_test::squeezed(row_of(summary, "files-streams single")).rfind("undecided", 0),
            std::string::npos);
}

TEST(BlocksSummary, DurationsAndVerdictCells) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0.0 s"},   {6.24, "6.2 s"}, {40.4, "40 s"},
               {150, "2 min"}, {7200, "2.0 h"}, {-1, "-"}};
  for (const Case& c : cases) EXPECT_EQ(blocks::duration_text(c.seconds), c.text) << c.seconds;
  // Undecided: the half-width, what the interval says of the directory
  // whatever the true ratio, and the time to the precision aimed at when
  // it is short of it; never a time "to settle".
  blocks::Estimate estimate;
  estimate.rounds = 30;
  estimate.reached_percent = 3.14;
  estimate.low = 0.97;
  estimate.high = 1.0324;
  auto cell = [&](double seconds_per_round, blocks::RatioOf of) {
    return blocks::verdict_cell(estimate, seconds_per_round, 2, of, 1);
  };
  EXPECT_EQ(cell(0.5, blocks::RatioOf::rate),
            "undecided: +-3.1% reached, [2] from 3.0% slower to 3.2% faster");
  EXPECT_EQ(cell(0.5, blocks::RatioOf::latency),
            "undecided: +-3.1% reached, [2] from 3.0% faster to 3.2% slower");
  estimate.rounds_to_precision = 110;
  EXPECT_EQ(cell(0.5, blocks::RatioOf::rate),
            "undecided: +-3.1% reached, [2] from 3.0% slower to 3.2% faster, about 40 s more for "
            "+-1.0%");
  EXPECT_EQ(cell(0, blocks::RatioOf::rate),
            "undecided: +-3.1% reached, [2] from 3.0% slower to 3.2% faster, about 80 rounds more "
            "for +-1.0%");
  // A time too long for a double promises nothing.
  EXPECT_EQ(cell(1e308, blocks::RatioOf::rate),
            "undecided: +-3.1% reached, [2] from 3.0% slower to 3.2% faster");
  // Both ends on one side (a margin not cleared): the nearer end first.
  estimate.rounds_to_precision.reset();
  estimate.low = 1.01;
  estimate.high = 1.06;
  EXPECT_EQ(cell(0.5, blocks::RatioOf::rate), "undecided: +-3.1% reached, [2] 1.0% to 6.0% faster");
  estimate.low = 0.9;
  estimate.high = 0.98;
  EXPECT_EQ(cell(0.5, blocks::RatioOf::rate),
            "undecided: +-3.1% reached, [2] 2.0% to 10.0% slower");
  EXPECT_EQ(cell(0.5, blocks::RatioOf::latency),
            "undecided: +-3.1% reached, [2] 2.0% to 10.0% faster");
  // A decided verdict names the directory: a higher rate is faster, a
  // higher latency slower.
  struct Decided {
    blocks::Verdict verdict;
    int group;
    blocks::RatioOf of;
    const char* words;
  } decided[] = {
      {blocks::Verdict::higher, 2, blocks::RatioOf::rate, "[2] faster"},
      {blocks::Verdict::lower, 3, blocks::RatioOf::rate, "[3] slower"},
      {blocks::Verdict::higher, 2, blocks::RatioOf::latency, "[2] slower"},
      {blocks::Verdict::lower, 4, blocks::RatioOf::latency, "[4] faster"},
      {blocks::Verdict::equal, 2, blocks::RatioOf::latency, "equal"},
  };
  for (const Decided& c : decided) {
    estimate.verdict = c.verdict;
    EXPECT_EQ(blocks::verdict_cell(estimate, 0.5, c.group, c.of, 1), c.words);
  }
}

// Bounds with enough digits to be non-zero when they are; a long ratio in
// three significant digits.
TEST(BlocksSummary, RatioTexts) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{1.23456, "1.235"}, {0.0004999, "0.0005"}, {1.2e-7, "1.2e-07"}, {0.0005, "0.001"},
               {0, "0.000"},       {2.5e9, "2.5e+09"},    {HUGE_VAL, "-"},     {NAN, "-"}};
  for (const Case& c : cases) EXPECT_EQ(blocks::ratio_text(c.value), c.text) << c.value;
}

// Log ratios too large to take back to the ratio scale (a file edited by
// hand): no infinite or zero bound, and no time promised.
TEST(BlocksSummary, AnIntervalBeyondTheRangeOfNumbersIsNotPrinted) {
  blocks::BlocksComparison comparison = sample();
  comparison.blocks =
      results_test::blocks_table(results_test::hand_series(), comparison.directories,
                                 FigureTest::files_streams, Scope::single);
  for (blocks::Block& block : comparison.blocks) {
    if (block.directory != comparison.directories[0] && (block.round - 1) / 3 % 2 == 0) {
      block.rate = 1.7e308;
    } else if (block.directory != comparison.directories[0]) {
      block.rate = 1e100;
    }
  }
  const std::string summary = summary_of(comparison);
  const std::string row = row_of(summary, "files-streams single");
  EXPECT_EQ(row.substr(row.find(" 20 ")),
            " 20 - - - undecided: the interval lies beyond the range of numbers")
      << summary;
  EXPECT_EQ(summary.find("inf"), std::string::npos) << summary;
}

}  // namespace
