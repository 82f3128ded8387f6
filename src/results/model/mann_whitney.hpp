// The Mann-Whitney U test: do two groups of runs differ in where their
// values lie? No assumption about the values' distribution.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace results {

// Groups up to this size, when no value is tied, get the exact
// distribution of U; larger groups or ties use the normal approximation
// with tie and continuity correction.
inline constexpr std::size_t exact_test_limit = 50;

struct UTest {
  double u;        // pairs (a, b) with b above a, ties counting one half
  double p_value;  // two-sided
  bool exact;
};

// Both groups must hold at least one value, all finite.
UTest mann_whitney(std::span<const double> a, std::span<const double> b);

// The smallest two-sided p-value any data can give with these group sizes
// (all of one group above all of the other, no ties): 2 / C(n1+n2, n1).
double smallest_p_value(std::size_t n1, std::size_t n2);

// The largest c for which P(U <= c) <= level / 2 when the groups do not
// differ (so that U <= c or U >= n1*n2 - c has at most that chance), or
// none when even c = 0 is too likely. Exact up to exact_test_limit per
// group, the normal approximation with continuity correction beyond.
std::optional<std::size_t> u_critical_value(std::size_t n1, std::size_t n2, double level);

// The fewest runs per group, the same in both, with which the test can
// give a p-value below alpha.
std::size_t runs_needed(double alpha);

}  // namespace results
