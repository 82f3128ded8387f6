// The Hodges-Lehmann ratio and its interval against values worked by hand
// on small tables, and against every pairwise ratio listed and sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "results/model/hodges_lehmann.hpp"
#include "results/model/mann_whitney.hpp"

namespace {

// The U distribution's lower tail, worked by hand from the counts of rank
// subsets, and textbook two-sided 5 % critical values.
TEST(HodgesLehmann, CriticalValuesOfU) {
  struct Case {
    std::size_t n1, n2;
    double level;
    std::optional<std::size_t> c;
  } cases[] = {
      // (2, 3): U = 0..6 in 1, 1, 2, 2, 2, 1, 1 of 10 ways.
      {2, 3, 0.19, std::nullopt},  // 2 P(U <= 0) = 0.2
      {2, 3, 0.21, 0},
      {3, 2, 0.41, 1},  // 2 P(U <= 1) = 0.4, either way round
      {2, 3, 0.79, 1},  // 2 P(U <= 2) = 0.8
      // (3, 3): 1, 1, 2, 3, 3, 3, 3, 2, 1, 1 of 20 ways.
      {3, 3, 0.09, std::nullopt},
      {3, 3, 0.11, 0},
      {3, 3, 0.21, 1},
      {3, 3, 0.41, 2},
      {5, 5, 0.05, 2},
      {6, 6, 0.05, 5},
      {8, 8, 0.05, 13},
      {10, 10, 0.05, 23},
      {6, 6, 0.05 / 12, 0},  // 2/924 is 0.0022 > 0.0021 >= 1/924
      {1, 1, 0.5, std::nullopt},
      // Beyond the exact limit: floor(n^2/2 - 0.5 - 1.959964 sd).
      {51, 51, 0.05, 1007},
      {60, 60, 0.05, 1426},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(results::u_critical_value(c.n1, c.n2, c.level), c.c)
        << c.n1 << " x " << c.n2 << " at " << c.level;
  }
}

TEST(HodgesLehmann, WorkedByHand) {
  struct Case {
    const char* what;
    std::vector<double> a, b;
    double level;
    double ratio;
    std::optional<double> low, high;
  } cases[] = {
      // b / a: 2, 3, 4 and 1, 1.5, 2; sorted 1, 1.5, 2, 2, 3, 4.
      {"even count, median of the middle two", {1, 2}, {2, 3, 4}, 0.41, 2, 1.5, 3},
      {"interval from the extremes", {1, 2}, {2, 3, 4}, 0.21, 2, 1, 4},
      {"too few runs for the level", {1, 2}, {2, 3, 4}, 0.19, 2, std::nullopt, std::nullopt},
      // b / a: 2, 3, 8; 1, 1.5, 4; 0.5, 0.75, 2; sorted 0.5 0.75 1 1.5 2 2 3 4 8.
      {"odd count", {8, 2, 4}, {16, 4, 6}, 0.11, 2, 0.5, 8},
      {"second from each end", {8, 2, 4}, {16, 4, 6}, 0.21, 2, 0.75, 4},
      {"third from each end", {8, 2, 4}, {16, 4, 6}, 0.41, 2, 1, 3},
      // Middle two 2 and 8: their geometric mean.
      {"geometric mean of the middle two", {1}, {2, 8}, 0.05, 4, std::nullopt, std::nullopt},
      {"equal groups", {5, 5, 5}, {5, 5, 5}, 0.11, 1, 1, 1},
  };
  for (const auto& c : cases) {
    auto estimate = results::hodges_lehmann_ratio(c.a, c.b, c.level);
    ASSERT_TRUE(estimate) << c.what;
    EXPECT_DOUBLE_EQ(estimate->ratio, c.ratio) << c.what;
    EXPECT_EQ(estimate->low, c.low) << c.what;
    EXPECT_EQ(estimate->high, c.high) << c.what;
  }
}

TEST(HodgesLehmann, NoRatioOfValuesThatAreNotPositive) {
  const std::vector<double> good{1, 2, 3};
  for (const std::vector<double>& bad : {std::vector<double>{1, 0, 3},
                                         {1, -2, 3},
                                         {1, NAN, 3},
                                         {1, INFINITY, 3},
                                         std::vector<double>{}}) {
    EXPECT_FALSE(results::hodges_lehmann_ratio(good, bad, 0.05));
    EXPECT_FALSE(results::hodges_lehmann_ratio(bad, good, 0.05));
  }
}

// Against the n1 n2 ratios listed and sorted, on random groups with ties,
// extreme magnitudes and sizes on both sides of the exact limit; and the
// groups swapped give the reciprocal.
TEST(HodgesLehmann, MatchesEveryRatioListedAndSorted) {
  std::mt19937_64 random(20261215);
  std::lognormal_distribution<double> spread(0, 2);
  for (int trial = 0; trial < 60; trial++) {
    std::size_t n1 = 1 + random() % (trial < 50 ? 12 : 70);
    std::size_t n2 = 1 + random() % (trial < 50 ? 12 : 70);
    std::vector<double> a(n1), b(n2);
    for (double& v : a) v = trial % 3 == 0 ? std::round(spread(random)) + 1 : spread(random);
    for (double& v : b) v = trial % 5 == 0 ? spread(random) * 1e300 : spread(random) * 1.3;
    std::vector<double> all;
    for (double x : a)
      for (double y : b) all.push_back(y / x);
    std::sort(all.begin(), all.end());
    const std::size_t n = all.size();
    const double level = 0.05;
    auto estimate = results::hodges_lehmann_ratio(a, b, level);
    ASSERT_TRUE(estimate);
    const double median =
        n % 2 == 1 ? all[n / 2] : std::sqrt(all[n / 2 - 1]) * std::sqrt(all[n / 2]);
    EXPECT_DOUBLE_EQ(estimate->ratio, median) << n1 << " x " << n2;
    auto c = results::u_critical_value(n1, n2, level);
    ASSERT_EQ(estimate->low.has_value(), c.has_value());
    if (c) {
      EXPECT_EQ(*estimate->low, all[*c]) << n1 << " x " << n2;
      EXPECT_EQ(*estimate->high, all[n - 1 - *c]) << n1 << " x " << n2;
    }
    auto swapped = results::hodges_lehmann_ratio(b, a, level);
    ASSERT_TRUE(swapped);
    EXPECT_NEAR(swapped->ratio * estimate->ratio, 1, 1e-12);
    if (c) {
      EXPECT_NEAR(*swapped->low * *estimate->high, 1, 1e-12);
      EXPECT_NEAR(*swapped->high * *estimate->low, 1, 1e-12);
    }
  }
}

}  // namespace
