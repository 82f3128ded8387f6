// The drift line through a figure's batch means: a ratio that moves
// steadily is told, with where the line starts and ends; one that only
// scatters is not, on seeded series and hand-made ones.
#include "results/model/drift.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

namespace blocks = results::blocks;

// 40 rounds (two directories: ten batches of four) at log ratio base,
// plus slope per batch, plus seeded noise of this spread.
std::vector<double> series(double base, double slope, double noise, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal(0, noise);
  std::vector<double> rounds;
  for (int r = 0; r < 40; r++) rounds.push_back(base + slope * (r / 4) + normal(rng));
  return rounds;
}

TEST(Drift, ASteadyMoveIsToldAndScatterIsNot) {
  struct Case {
    const char* what;
    double slope, noise;
    bool moved;
  } cases[] = {
      {"scatter alone", 0, 0.01, false},
      {"a move of 2 % a batch", 0.02, 0.01, true},
      {"a move of 2 % a batch, downwards", -0.02, 0.01, true},
      {"a move lost in the scatter", 0.002, 0.05, false},
  };
  for (const Case& c : cases) {
    const std::optional<blocks::Drift> drift =
        blocks::drift_of(series(0.3, c.slope, c.noise, 7), 2, 12);
    ASSERT_TRUE(drift) << c.what;
    EXPECT_EQ(drift->moved, c.moved) << c.what << " t " << drift->t;
    if (c.moved) {
      // The line's ends: about 0.3 at the first batch and 0.3 + 9 slopes
      // at the last, on the log scale.
      EXPECT_NEAR(std::log(drift->first_ratio), 0.3, 0.02) << c.what;
      EXPECT_NEAR(std::log(drift->last_ratio), 0.3 + 9 * c.slope, 0.02) << c.what;
    }
  }
  // Too few rounds, or batches all alike: nothing to judge.
  EXPECT_FALSE(blocks::drift_of(std::vector<double>(19, 0.1), 2, 12));
  EXPECT_FALSE(blocks::drift_of(std::vector<double>(40, 0.1), 2, 12));
}

// Set-ups alike: at its level of 0.01 over a family of twelve, a drift
// is told in about one comparison of a hundred: about 3 of 300 seeded
// comparisons of twelve figures, 8 the binomial 99 % bound.
TEST(Drift, SetUpsAlikeRarelyDrift) {
  int told = 0;
  for (std::uint64_t seed = 0; seed < 300; seed++) {
    bool any = false;
    for (int figure = 0; figure < 12; figure++) {
      const auto drift = blocks::drift_of(series(0, 0, 0.03, seed * 12 + figure), 2, 12);
      any = any || (drift && drift->moved);
    }
    told += any;
  }
  EXPECT_LE(told, 8);
}

}  // namespace
