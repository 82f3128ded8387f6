// The one analysis of a comparison, against a small one worked out by
// hand: a figure measured, one not started, one cut short, one with a
// stall, the rest without rounds, and a latency figure beside the bulk
// rows the rate blocks give.
#include "results/model/blocks_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "blocks_support.hpp"

namespace {

using results::Scope;
using FigureTest = results::Test;
namespace blocks = results::blocks;
namespace latency = results::latency;

void add(blocks::BlocksComparison& comparison, const std::vector<blocks::Block>& table) {
  comparison.blocks.insert(comparison.blocks.end(), table.begin(), table.end());
}

blocks::BlocksComparison hand_worked() {
  blocks::BlocksComparison comparison;
  comparison.directories = {"a", "b"};
  comparison.threads = 2;
  comparison.latency_measured = true;
  // Measured: mean log ratio 0.1 + 0.2, standard error 1/30.
  add(comparison, results_test::blocks_table(results_test::hand_series(0.2), {"a", "b"},
                                             FigureTest::files_streams, Scope::single));
  // Measured, with one block of b's in round 5 ten times its usual time.
  std::vector<blocks::Block> stalled = results_test::blocks_table(
      results_test::hand_series(), {"a", "b"}, FigureTest::bytewise_write, Scope::single);
  for (blocks::Block& block : stalled) {
    if (block.round == 5 && block.directory == "b") {
      block.seconds *= 10;
      break;
    }
  }
  add(comparison, stalled);
  // Cut short after 10 rounds; not started at all.
  add(comparison, results_test::blocks_table(std::vector<double>(10, 0.1), {"a", "b"},
                                             FigureTest::bulk_read, Scope::single));
  comparison.unfinished = {{FigureTest::bulk_read, Scope::single, 10, 12, 4.4},
                           {FigureTest::bulk_write, Scope::overall, 0, 1.8, 4.4}};
  // One latency call in ten batches of two rounds: a's calls at 1 µs, b's
  // at 2 µs, one batch of b's at 2.2 µs.
  const int open = *latency::call_named(FigureTest::files_descriptors, "open");
  for (int batch = 0; batch < blocks::batch_count; batch++) {
    for (const auto& [directory, ns] :
         {std::pair<std::string, std::uint64_t>{"a", 1000}, {"b", batch == 3 ? 2200 : 2000}}) {
      comparison.latency.push_back({directory,
                                    FigureTest::files_descriptors,
                                    Scope::single,
                                    open,
                                    batch,
                                    2,
                                    latency::bucket_of(ns),
                                    {100, 100 * ns}});
    }
  }
  return comparison;
}

TEST(BlocksAnalysis, TellsEachFigureItsStateAndRounds) {
  const blocks::BlocksAnalysis analysis = blocks::analyse(hand_worked());
  EXPECT_EQ(analysis.family, 12);
  ASSERT_EQ(analysis.figures.size(), 12u);
  struct Case {
    FigureTest test;
    Scope scope;
    blocks::FigureState state;
    int rounds;
  };
  const Case cases[] = {
      {FigureTest::files_streams, Scope::single, blocks::FigureState::measured, 20},
      {FigureTest::bytewise_write, Scope::single, blocks::FigureState::measured, 20},
      {FigureTest::bulk_read, Scope::single, blocks::FigureState::cut_short, 10},
      {FigureTest::bulk_write, Scope::overall, blocks::FigureState::not_started, 0},
      {FigureTest::files_descriptors, Scope::overall, blocks::FigureState::too_few_rounds, 0},
  };
  for (const Case& c : cases) {
    const blocks::FigureRow* row = analysis.find(c.test, c.scope, "b");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->state, c.state) << results::test_name(c.test);
    EXPECT_EQ(row->rounds, c.rounds) << results::test_name(c.test);
    EXPECT_EQ(row->group, 1u);
    EXPECT_EQ(row->estimate.has_value(), c.state == blocks::FigureState::measured);
  }
  const blocks::FigureRow* streams = analysis.find(FigureTest::files_streams, Scope::single, "b");
  EXPECT_NEAR(streams->estimate->estimate.ratio, std::exp(0.3), 1e-12);
  EXPECT_NEAR(streams->estimate->estimate.standard_error, 1.0 / 30, 1e-12);
  const blocks::FigureRow* late = analysis.find(FigureTest::bulk_write, Scope::overall, "b");
  ASSERT_TRUE(late->unfinished);
  EXPECT_DOUBLE_EQ(late->unfinished->left_seconds, 1.8);
  EXPECT_TRUE(analysis.any_estimate());
  EXPECT_EQ(analysis.find(FigureTest::files_streams, Scope::single, "a"), nullptr);
}

TEST(BlocksAnalysis, CountsTheStallWhereItFell) {
  const blocks::BlocksAnalysis analysis = blocks::analyse(hand_worked());
  EXPECT_EQ(analysis.stalls, (std::vector<int>{0, 1}));
  EXPECT_EQ(analysis.figure_stalls.at({FigureTest::bytewise_write, Scope::single}),
            (std::vector<int>{0, 1}));
  EXPECT_EQ(analysis.figure_stalls.at({FigureTest::files_streams, Scope::single}),
            (std::vector<int>{0, 0}));
}

TEST(BlocksAnalysis, LatencyTableHoldsTheTimedCallsThenTheBulkRows) {
  const blocks::BlocksAnalysis analysis = blocks::analyse(hand_worked());
  ASSERT_TRUE(analysis.latency_measured);
  const std::vector<latency::CallDistribution>& rows = analysis.latency.distributions;
  // The descriptors' open in a and b, then the bulk read's 20 blocks in
  // each (two a round for ten rounds); nothing for the bulk write.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(latency::call_name(rows[0]), "open");
  EXPECT_EQ(rows[0].count, 1000u);
  EXPECT_DOUBLE_EQ(rows[0].mean_ns, 1000);
  EXPECT_EQ(latency::call_name(rows[2]), "read");
  EXPECT_EQ(rows[2].test, FigureTest::bulk_read);
  EXPECT_EQ(rows[2].directory, "a");
  EXPECT_EQ(rows[2].count, 20u);
  EXPECT_EQ(rows[3].directory, "b");
  // A test's only call is its whole cycle, and so is a bulk block's.
  for (const latency::CallDistribution& row : rows) EXPECT_DOUBLE_EQ(row.cycle_share, 1.0);
  // p50 of b over a: 2 in nine batches and 2.2 in one; p99 lacks the calls.
  ASSERT_EQ(analysis.latency.ratios.size(), 1u);
  EXPECT_EQ(analysis.latency.family, 1);
  EXPECT_NEAR(analysis.latency.ratios[0].estimate.log_ratio,
              (9 * std::log(2.0) + std::log(2.2)) / 10, 1e-12);
  // Six latency figures in measuring order; only the descriptors' single
  // one has rows, and its batches can give ratios.
  ASSERT_EQ(analysis.latency_figures.size(), 6u);
  for (const blocks::LatencyFigureState& figure : analysis.latency_figures) {
    const bool the_one =
        figure.test == FigureTest::files_descriptors && figure.scope == Scope::single;
    EXPECT_EQ(figure.measured, the_one) << results::test_name(figure.test);
    EXPECT_EQ(figure.ratios_possible, the_one);
    if (the_one) {
      EXPECT_EQ(figure.rounds, 20);
      EXPECT_EQ(figure.batches, 10);
    }
  }
}

// A signal within a latency figure: the figure with rows but not all its
// batches was stopped within; one with them whole was measured; the ones
// after it were stopped before them.
TEST(BlocksAnalysis, ALatencyFigureASignalCameWithinIsToldSo) {
  blocks::BlocksComparison whole = hand_worked();
  whole.stopped_by = 15;
  blocks::BlocksComparison within = whole;
  std::erase_if(within.latency, [](const latency::Row& row) { return row.batch >= 4; });
  struct Case {
    const blocks::BlocksComparison* comparison;
    blocks::LatencyEnd end;
    int batches;
  } cases[] = {{&whole, blocks::LatencyEnd::measured, 10},
               {&within, blocks::LatencyEnd::stopped_within, 4}};
  for (const Case& c : cases) {
    const blocks::BlocksAnalysis analysis = blocks::analyse(*c.comparison);
    for (const blocks::LatencyFigureState& figure : analysis.latency_figures) {
      if (figure.test == FigureTest::files_descriptors && figure.scope == Scope::single) {
        EXPECT_EQ(figure.end, c.end);
        EXPECT_EQ(figure.batches, c.batches);
      } else {
        EXPECT_EQ(figure.end, blocks::LatencyEnd::stopped) << results::test_name(figure.test);
      }
    }
  }
}

// A figure whose interval is wider than the precision says why, from its
// blocks: a stall; else the time, with the rounds its variance asks for
// (the first stage's plan, or more when its later rounds varied more).
TEST(BlocksAnalysis, AFigureShortOfThePrecisionSaysWhy) {
  // The hand-worked figures at the default 5 %: half-width 13.5 %, and
  // their first stage asks for 140 rounds.
  const blocks::BlocksAnalysis analysis = blocks::analyse(hand_worked());
  const blocks::FigureRow* streams = analysis.find(FigureTest::files_streams, Scope::single, "b");
  ASSERT_TRUE(streams->short_of_precision);
  EXPECT_EQ(streams->short_of_precision->reason, blocks::ShortReason::time);
  EXPECT_EQ(streams->short_of_precision->wanted_rounds, 140);
  EXPECT_NEAR(streams->short_of_precision->variance_growth, 1.0, 1e-12);
  const blocks::FigureRow* stalled = analysis.find(FigureTest::bytewise_write, Scope::single, "b");
  ASSERT_TRUE(stalled->short_of_precision);
  EXPECT_EQ(stalled->short_of_precision->reason, blocks::ShortReason::stall);
  EXPECT_EQ(stalled->short_of_precision->stalled_rounds, 1);

  // A first stage of small spread that asks for no more rounds, then 20
  // rounds that swing: the interval widens past a 1 % aim, and the rounds
  // asked for are those of the larger variance, far more than the first
  // stage planned.
  blocks::BlocksComparison swinging;
  swinging.directories = {"a", "b"};
  swinging.threads = 1;
  swinging.settings.precision_percent = 1;
  std::vector<double> series;
  for (int i = 0; i < 20; i++) series.push_back(0.2 + ((i / 2) % 2 == 0 ? 0.001 : -0.001));
  for (int i = 0; i < 20; i++) series.push_back(i < 10 ? 0.4 : 0.0);
  swinging.blocks = results_test::blocks_table(series, {"a", "b"});
  const blocks::BlocksAnalysis swung = blocks::analyse(swinging);
  const blocks::FigureRow* row = swung.find(FigureTest::files_streams, Scope::single, "b");
  ASSERT_TRUE(row && row->estimate);
  ASSERT_TRUE(row->short_of_precision) << row->estimate->estimate.reached_percent;
  // Its rounds varied over a hundred times as much as its first stage and
  // the precision asks for far more than ten times its rounds: its ratio
  // swings, and more time narrows it little.
  EXPECT_EQ(row->short_of_precision->reason, blocks::ShortReason::swings);
  EXPECT_EQ(row->short_of_precision->wanted_rounds,
            row->estimate->estimate.rounds_to_precision.value_or(-1));
  EXPECT_GT(row->short_of_precision->wanted_rounds, 1000);
  EXPECT_GT(row->short_of_precision->variance_growth, 100);
  // At a precision a few more rounds reach, the same growth is the time's.
  swinging.settings.precision_percent = row->estimate->estimate.reached_percent * 0.8;
  const blocks::BlocksAnalysis near = blocks::analyse(swinging);
  const blocks::FigureRow* near_row = near.find(FigureTest::files_streams, Scope::single, "b");
  ASSERT_TRUE(near_row->short_of_precision) << near_row->estimate->estimate.reached_percent;
  EXPECT_LE(near_row->short_of_precision->wanted_rounds, 10 * near_row->estimate->estimate.rounds);
  EXPECT_EQ(near_row->short_of_precision->reason, blocks::ShortReason::time);
  // Within the precision: nothing to say.
  swinging.settings.precision_percent = 50;
  EXPECT_FALSE(blocks::analyse(swinging)
                   .find(FigureTest::files_streams, Scope::single, "b")
                   ->short_of_precision);
}

}  // namespace
