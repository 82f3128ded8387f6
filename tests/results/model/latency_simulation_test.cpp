// The latency ratios' intervals on seeded call times: heavy-tailed calls
// (log-normal, with rare stalls a hundred times longer), a level that
// moves from round to round, and the batches the table makes of them.
// Two directories alike: the family's intervals all hold but for alpha;
// one directory's calls 1.25 times as long: the intervals cover 1.25 as
// often.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "results/model/latency.hpp"

namespace {

using namespace results::latency;
using RTest = results::Test;
using results::Scope;

struct World {
  double slower = 1.0;        // b's calls against a's
  double round_level = 0.05;  // the spread of a round's level, log scale
  double call_spread = 0.3;   // the spread of one call about its round's level, log scale
  double stall_share = 0.002;
  int calls_per_round = 3000;
  std::array<double, 3> typical{6000, 2000, 5000};  // ns: open, close, remove
  std::uint64_t clock_step = 1;  // ns: each call's ends read on this clock's steps
};

// One comparison's rows: 20 rounds (a first stage of two directories)
// in 10 batches of 2, of the descriptor cycle's three calls in a and in b.
std::vector<Row> simulate(const World& world, std::mt19937_64& rng) {
  std::vector<Row> rows;
  std::normal_distribution<double> normal(0, 1);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::vector<std::unique_ptr<Histogram>> histograms;
  for (int i = 0; i < 6; i++) histograms.push_back(std::make_unique<Histogram>());
  std::uniform_real_distribution<double> phase(0, static_cast<double>(world.clock_step));
  const auto step = static_cast<double>(world.clock_step);
  for (int batch = 0; batch < 10; batch++) {
    for (auto& histogram : histograms) histogram->clear();
    for (int round = 0; round < 2; round++) {
      for (int d = 0; d < 2; d++) {
        const double level =
            std::exp(world.round_level * normal(rng)) * (d == 1 ? world.slower : 1);
        for (int call = 0; call < 3; call++) {
          for (int i = 0; i < world.calls_per_round; i++) {
            double ns = world.typical[static_cast<std::size_t>(call)] * level *
                        std::exp(world.call_spread * normal(rng));
            if (uniform(rng) < world.stall_share) ns *= 100;
            // Read as the difference of two readings on the clock's steps:
            // the call starts at `start` past the step the first reading gives.
            const double read = std::floor((phase(rng) + ns) / step) * step;
            histograms[static_cast<std::size_t>(3 * d + call)]->add(
                static_cast<std::uint64_t>(std::max(0.0, read)));
          }
        }
      }
    }
    for (int d = 0; d < 2; d++) {
      for (int call = 0; call < 3; call++) {
        append_rows(*histograms[static_cast<std::size_t>(3 * d + call)], d == 0 ? "a" : "b",
                    RTest::files_descriptors, Scope::single, 5 + call, batch, 2, rows);
      }
    }
  }
  return rows;
}

// The families (of 100) in which some interval missed the true ratio.
int families_missing(const World& world, double alpha, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const std::vector<std::string> directories{"a", "b"};
  int missing = 0;
  for (int family = 0; family < 100; family++) {
    const LatencyTable table =
        latency_table(simulate(world, rng), directories, {alpha, 0, 5}, world.clock_step);
    EXPECT_EQ(table.ratios.size(), 6u);  // p50 and p99 of three calls
    bool missed = false;
    for (const RatioEstimate& r : table.ratios) {
      missed = missed || world.slower < r.estimate.low || world.slower > r.estimate.high;
    }
    missing += missed;
  }
  return missing;
}

// At alpha 0.2 at most 20 families of 100 should miss; 30 is the
// binomial 99 % bound.
TEST(LatencySimulation, AlikeDirectoriesMissNoMoreOftenThanAlpha) {
  EXPECT_LE(families_missing(World{}, 0.2, 1), 30);
}

TEST(LatencySimulation, ATrueRatioIsCoveredAsOftenAsTheLevelSays) {
  World slower;
  slower.slower = 1.25;
  EXPECT_LE(families_missing(slower, 0.2, 2), 30);
}

// Calls that hardly vary, read on a 20 ns clock, b's 0.3 % longer: less
// than a cell (0.4 to 0.8 % of a value) and a clock step apart. Both
// directories' percentiles land in the same or the next cell in nearly
// every batch, so the batches barely spread; the interval must still
// cover the true ratio as often as its level says, from the cells' and
// the clock's resolution.
TEST(LatencySimulation, ARatioWithinACellIsCoveredAsOftenAsTheLevelSays) {
  World close;
  close.slower = 1.003;
  close.round_level = 0.0005;
  close.call_spread = 0.002;
  close.stall_share = 0;
  close.typical = {1500, 750, 3000};
  close.clock_step = 20;
  EXPECT_LE(families_missing(close, 0.2, 3), 30);
}

}  // namespace
