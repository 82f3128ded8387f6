// The paired blocks' estimate on small tables of rates whose answers were
// worked by hand: the order of a round, the mean of log rates, the
// batch-means variance of the first stage, the Student t quantile, the
// planned rounds and the verdicts.
#include "results/model/paired_blocks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks_support.hpp"

namespace {

using results::Scope;
using FigureTest = results::Test;
namespace blocks = results::blocks;

using results_test::hand_series;

std::vector<blocks::Block> table(const std::vector<double>& log_ratios,
                                 const std::vector<std::string>& directories,
                                 FigureTest test = FigureTest::files_streams,
                                 Scope scope = Scope::single) {
  return results_test::blocks_table(log_ratios, directories, test, scope);
}

TEST(PairedBlocks, RoundOrderMirrorsTheDirectoriesAndTurnsTheStart) {
  struct Case {
    int directories;
    int round;
    std::vector<int> order;
  } cases[] = {
      {0, 0, {}},
      {1, 0, {0, 0}},
      {1, 5, {0, 0}},
      {2, 0, {0, 1, 1, 0}},
      {2, 1, {1, 0, 0, 1}},
      {2, 2, {0, 1, 1, 0}},
      {3, 0, {0, 1, 2, 2, 1, 0}},
      {3, 1, {1, 2, 0, 0, 2, 1}},
      {3, 2, {2, 0, 1, 1, 0, 2}},
      {4, 0, {0, 1, 2, 3, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blocks::round_order(c.directories, c.round), c.order)
        << c.directories << " directories, round " << c.round;
  }
  EXPECT_EQ(blocks::family_size(1), 0);
  EXPECT_EQ(blocks::family_size(2), 12);
  EXPECT_EQ(blocks::family_size(3), 24);
}

// Reference quantiles of Student's t with 9 degrees of freedom at
// 1 - alpha / (2 m), from the regularised incomplete beta function
// (mpmath 1.3.0, 30 digits).
// Two equal directories whose blocks are faster or slower by their place
// in the round alone (the caches the block before left, the work between
// rounds): with the start turning, every directory has every place as
// often, and the ratio over whole turns is exactly 1; since every batch
// holds whole turns, the place cancels within each batch too, and the
// interval is no wider than the noise (here none). Mirrored rounds alone
// (A B B A every time) would give sqrt(1.0 * 1.2 / (0.8 * 0.9)); batches of
// three rounds, half turns, an interval of +-11 %.
TEST(PairedBlocks, TheTurningStartCancelsWhatAPlaceDoes) {
  const double place_factor[] = {0.8, 1.0, 1.2, 0.9};
  const std::vector<std::string> directories{"A", "B"};
  std::vector<blocks::Block> rows;
  for (int round = 0; round <= 2 * blocks::first_stage_rounds(2); round++) {
    const std::vector<int> order = blocks::round_order(2, round);
    for (int place = 0; place < 4; place++) {
      const double rate = 1000 * place_factor[place];
      rows.push_back({directories[order[place]], FigureTest::files_streams, Scope::single, round,
                      place, 50, 50 / rate, rate});
    }
  }
  const std::vector<blocks::FigureEstimate> estimates =
      blocks::estimate_all(rows, directories, blocks::Settings{});
  ASSERT_EQ(estimates.size(), 1u);
  EXPECT_NEAR(estimates[0].estimate.ratio, 1.0, 1e-12);
  EXPECT_NEAR(estimates[0].estimate.low, 1.0, 1e-9);
  EXPECT_NEAR(estimates[0].estimate.high, 1.0, 1e-9);
}

TEST(PairedBlocks, TurnsAndFirstStagesPerNumberOfDirectories) {
  struct Case {
    int directories, turn, first_stage;
  } cases[] = {{1, 1, 10}, {2, 2, 20}, {3, 3, 30}, {64, 64, 640}};
  for (const Case& c : cases) {
    EXPECT_EQ(blocks::turn_rounds(c.directories), c.turn);
    EXPECT_EQ(blocks::first_stage_rounds(c.directories), c.first_stage);
    // Whole first stages only: a figure cut short between them uses the last whole one.
    EXPECT_EQ(blocks::usable_rounds(3 * c.first_stage - 1, c.directories), 2u * c.first_stage);
  }
}

TEST(PairedBlocks, QuantileIsStudentsTWithBonferroni) {
  struct Case {
    double alpha;
    int family;
    double quantile;
  } cases[] = {
      {0.05, 1, 2.26215716279820550},
      {0.05, 12, 3.80787844472471204},
      {0.05, 24, 4.26901332353353193},
      {0.5, 12, 2.37353797065934885},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(blocks::interval_quantile(c.alpha, c.family), c.quantile, 1e-9)
        << c.alpha << " over " << c.family;
  }
  EXPECT_THROW(blocks::interval_quantile(0, 12), std::invalid_argument);
  EXPECT_THROW(blocks::interval_quantile(1, 12), std::invalid_argument);
  EXPECT_THROW(blocks::interval_quantile(std::nan(""), 12), std::invalid_argument);
}

TEST(PairedBlocks, RoundLogRatiosAreMeansOfLogRates) {
  const std::vector<std::string> directories{"ext4 \"A\"", "B"};
  std::vector<blocks::Block> rows = table(hand_series(), directories);
  // Rows that must not count: another test, another scope, an unknown
  // directory, a rate that is no rate, and a last round cut short.
  for (blocks::Block extra : table({9, 9}, directories, FigureTest::bulk_read))
    rows.push_back(extra);
  for (blocks::Block extra :
       table({9, 9}, directories, FigureTest::files_streams, Scope::overall)) {
    rows.push_back(extra);
  }
  rows.push_back({"C", FigureTest::files_streams, Scope::single, 3, 1, 10, 1, 1e6});
  rows.push_back({"B", FigureTest::files_streams, Scope::single, 4, 1, 10, 1, std::nan("")});
  rows.push_back({"B", FigureTest::files_streams, Scope::single, 5, 2, 10, 1, -3});
  rows.push_back({"B", FigureTest::files_streams, Scope::single, 21, 1, 10, 1, 1e6});

  const std::vector<double> ratios =
      blocks::round_log_ratios(rows, directories, FigureTest::files_streams, Scope::single, "B");
  const std::vector<double> expected = hand_series();
  ASSERT_EQ(ratios.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(ratios[i], expected[i], 1e-12);
  EXPECT_TRUE(blocks::round_log_ratios(rows, directories, FigureTest::files_streams, Scope::single,
                                       directories[0])
                  .empty());
}

TEST(PairedBlocks, EstimateOfTheHandWorkedTable) {
  const std::vector<std::string> directories{"A", "B"};
  const std::vector<blocks::Block> rows = table(hand_series(), directories);
  const std::vector<blocks::FigureEstimate> figures =
      blocks::estimate_all(rows, directories, blocks::Settings{});
  ASSERT_EQ(figures.size(), 1u);
  const blocks::FigureEstimate& figure = figures[0];
  EXPECT_EQ(figure.test, FigureTest::files_streams);
  EXPECT_EQ(figure.scope, Scope::single);
  EXPECT_EQ(figure.directory, "B");
  EXPECT_EQ(figure.reference, "A");
  const blocks::Estimate& e = figure.estimate;
  EXPECT_EQ(e.rounds, 20);
  EXPECT_NEAR(e.variance, 1.0 / 45, 1e-12);
  EXPECT_NEAR(e.standard_error, 1.0 / 30, 1e-12);
  EXPECT_NEAR(e.log_ratio, 0.1, 1e-12);
  // t = 3.80788, half-width t * sqrt(1/45 / 20) = t / 30 = 0.126929.
  EXPECT_NEAR(e.ratio, 1.10517091807564763, 1e-9);
  EXPECT_NEAR(e.low, 0.97343007861422685, 1e-9);
  EXPECT_NEAR(e.high, 1.25474113138044431, 1e-9);
  EXPECT_NEAR(e.reached_percent, 13.5336725621800, 1e-7);
  EXPECT_EQ(e.verdict, blocks::Verdict::undecided);
  // t^2 (1/45) / ln(1.05)^2 = 135.3: seven first stages, 140 rounds,
  // would bring the half-width to the 5 % aimed at, whatever the ratio.
  EXPECT_EQ(e.rounds_to_precision, 140);
  // Four blocks a round; each block lasts 1000 / rate seconds.
  double seconds = 0;
  for (const blocks::Block& block : rows) seconds += block.round > 0 ? block.seconds : 0;
  EXPECT_NEAR(figure.seconds_per_round, seconds / 20, 1e-12);
  // Where the table has each round's wall time, that is a round's time.
  std::vector<blocks::Block> timed = rows;
  for (blocks::Block& block : timed) block.round_seconds = 0.5 + block.round % 2;
  EXPECT_NEAR(blocks::estimate_all(timed, directories, {})[0].seconds_per_round, 1.0, 1e-12);
}

// Three directories: the family doubles, and each figure is its own
// directory against the first.
TEST(PairedBlocks, ThreeDirectoriesShareOneFamily) {
  const std::vector<std::string> directories{"A", "B", "C"};
  const std::vector<blocks::FigureEstimate> figures =
      blocks::estimate_all(table(hand_series(0, 3), directories), directories, blocks::Settings{});
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].directory, "B");
  EXPECT_NEAR(figures[0].estimate.low, 0.95858173705984658, 1e-9);
  EXPECT_NEAR(figures[0].estimate.high, 1.27417695428503110, 1e-9);
  EXPECT_EQ(figures[1].directory, "C");
  EXPECT_NEAR(figures[1].estimate.variance, 4.0 / 30, 1e-12);
  EXPECT_NEAR(figures[1].estimate.ratio, 1.22140275816016985, 1e-9);
  EXPECT_NEAR(figures[1].estimate.low, 0.91887894662467286, 1e-9);
  EXPECT_NEAR(figures[1].estimate.high, 1.62352691083107824, 1e-9);
}

// The first stage alone fixes the number of rounds, but the rounds after
// it enter the variance: a shift after the first stage widens the interval
// it moves. Ten batches of four rounds over all 40, and of two over the 20
// after the first stage: the larger counts.
TEST(PairedBlocks, LaterRoundsEnterTheVariance) {
  std::vector<double> series = hand_series();
  for (int i = 0; i < 20; i++) series.push_back(i < 10 ? 0.6 : -0.4);
  const blocks::Estimate e = blocks::estimate(series, blocks::Settings{}, 12, 2);
  EXPECT_EQ(e.rounds, 40);
  // All 40 rounds' variance is 0.444, the later 20 rounds' 0.556: the larger.
  EXPECT_NEAR(e.variance, 0.5555555555555556, 1e-12);
  EXPECT_NEAR(e.low, 0.7055604846298377, 1e-9);
  EXPECT_NEAR(e.high, 1.7311099257506763, 1e-9);
  EXPECT_EQ(e.verdict, blocks::Verdict::undecided);
  // Rounds past the last whole first stage (a figure cut short) are left out.
  series.insert(series.end(), {9, 9, 9});
  EXPECT_EQ(blocks::estimate(series, blocks::Settings{}, 12, 2).rounds, 40);

  EXPECT_THROW(blocks::estimate(std::vector<double>(19, 0.1), blocks::Settings{}, 12, 2),
               std::invalid_argument);
  // Too few rounds: no figure at all.
  const std::vector<std::string> directories{"A", "B"};
  EXPECT_TRUE(
      blocks::estimate_all(table(std::vector<double>(19, 0.1), directories), directories, {})
          .empty());
}

TEST(PairedBlocks, VerdictsAgainstNoChangeAndTheMargin) {
  struct Case {
    const char* what;
    double shift;  // added to every round's log ratio: the mean is 0.1 + shift
    double margin_percent;
    blocks::Verdict verdict;
  } cases[] = {
      {"wholly_above", 0.2, 0, blocks::Verdict::higher},
      {"wholly_below", -0.4, 0, blocks::Verdict::lower},
      {"holds_one", 0, 0, blocks::Verdict::undecided},
      {"exactly_no_change", -0.1, 0, blocks::Verdict::undecided},
      {"above_a_10_percent_margin", 0.2, 10, blocks::Verdict::higher},
      // Low bound e^0.173 = 1.189 within the 20 % margin: the question is
      // open.
      {"within_a_20_percent_margin", 0.2, 20, blocks::Verdict::undecided},
      {"inside_a_30_percent_margin", 0, 30, blocks::Verdict::equal},
  };
  for (const Case& c : cases) {
    std::vector<double> series = hand_series();
    for (double& value : series) value += c.shift;
    blocks::Settings settings;
    settings.margin_percent = c.margin_percent;
    const blocks::Estimate e = blocks::estimate(series, settings, 12, 2);
    EXPECT_EQ(e.verdict, c.verdict) << c.what;
    // The rounds to the precision aimed at come from the variance alone,
    // the same wherever the ratio lies.
    EXPECT_EQ(e.rounds_to_precision, 140) << c.what;
  }
  // At a precision the half-width already reached, none are wanted.
  blocks::Settings loose;
  loose.precision_percent = 20;
  EXPECT_FALSE(blocks::estimate(hand_series(), loose, 12, 2).rounds_to_precision);
}

TEST(PairedBlocks, PlannedRoundsFromTheFirstStageAlone) {
  // t^2 (1/30) / ln(1.05)^2 = 203.04 for 12 figures at alpha 0.05: 204
  // rounds, taken as whole first stages.
  struct Case {
    const char* what;
    double variance;
    double precision_percent;
    int affordable;
    int directories;
    int planned;
  } cases[] = {
      {"precision_reached", 1.0 / 30, 5, 1000, 2, 220},
      {"three_directories", 1.0 / 30, 5, 1000, 3, 210},
      {"capped_by_time", 1.0 / 30, 5, 100, 2, 100},
      {"capped_to_whole_stages", 1.0 / 30, 5, 119, 2, 100},
      {"first_stage_overruns", 1.0 / 30, 5, 10, 2, 20},
      {"never_fewer_than_the_first_stage", 1e-6, 5, 1000, 2, 20},
      {"no_spread", 0, 5, 1000, 2, 20},
      {"endless", 1e300, 5, 500, 2, 500},
      {"not_a_number", std::nan(""), 5, 500, 2, 500},
      {"no_precision", 1.0 / 30, 0, 500, 2, 500},
  };
  for (const Case& c : cases) {
    blocks::Settings settings;
    settings.precision_percent = c.precision_percent;
    EXPECT_EQ(blocks::planned_rounds(c.variance, settings, 12, c.affordable, c.directories),
              c.planned)
        << c.what;
  }
}

// A block far longer than its figure's median there marks its round, once
// per directory and round.
TEST(PairedBlocks, StallsAreCountedPerDirectory) {
  const std::vector<std::string> directories{"A", "B"};
  std::vector<blocks::Block> rows = table(hand_series(), directories);
  auto stall = [&](int round, const std::string& directory, double factor) {
    for (blocks::Block& block : rows) {
      if (block.round == round && block.directory == directory) {
        block.seconds *= factor;
        block.rate /= factor;
      }
    }
  };
  stall(3, "B", 40);
  stall(7, "A", 40);
  stall(9, "A", 4);   // within the factor: no stall
  stall(0, "A", 40);  // round 0 is left out
  EXPECT_EQ(blocks::count_stalls(rows, directories), (std::vector<int>{1, 1}));
  EXPECT_EQ(blocks::count_stalls(rows, directories, FigureTest::bulk_read, Scope::single),
            (std::vector<int>{0, 0}));
}

}  // namespace
