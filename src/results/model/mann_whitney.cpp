// U from the ranks of the pooled values; the exact distribution of U as
// the count of rank subsets per rank sum; the normal tail by std::erfc.
#include "results/model/mann_whitney.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace results {

namespace {

struct Ranked {
  double u;         // U of group b
  double tie_term;  // sum of t^3 - t over runs of t tied values
};

Ranked rank_statistic(std::span<const double> a, std::span<const double> b) {
  struct Value {
    double value;
    bool in_b;
  };
  std::vector<Value> pooled;
  pooled.reserve(a.size() + b.size());
  for (double v : a) pooled.push_back({v, false});
  for (double v : b) pooled.push_back({v, true});
  std::sort(pooled.begin(), pooled.end(),
            [](const Value& x, const Value& y) { return x.value < y.value; });
  double rank_sum_b = 0;
  double tie_term = 0;
  for (std::size_t i = 0; i < pooled.size();) {
    std::size_t j = i;
    while (j < pooled.size() && pooled[j].value == pooled[i].value) j++;
    double t = static_cast<double>(j - i);
    double mean_rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
    for (std::size_t k = i; k < j; k++) {
      if (pooled[k].in_b) rank_sum_b += mean_rank;
    }
    tie_term += t * t * t - t;
    i = j;
  }
  double nb = static_cast<double>(b.size());
  return Ranked{rank_sum_b - nb * (nb + 1) / 2, tie_term};
}

// Number of ways, for each U = 0 ... n1*n2, that n1 of the ranks 1 ... n1+n2
// can fall to the first group: subsets of size n1 counted by rank sum.
std::vector<double> u_counts(std::size_t n1, std::size_t n2) {
  std::size_t n = n1 + n2;
  std::size_t max_sum = n1 * n;
  std::vector<std::vector<double>> ways(n1 + 1, std::vector<double>(max_sum + 1, 0));
  ways[0][0] = 1;
  for (std::size_t rank = 1; rank <= n; rank++) {
    for (std::size_t k = std::min(rank, n1); k >= 1; k--) {
      for (std::size_t s = max_sum; s >= rank; s--) ways[k][s] += ways[k - 1][s - rank];
    }
  }
  std::size_t lowest = n1 * (n1 + 1) / 2;  // the rank sum at U = 0
  return std::vector<double>(ways[n1].begin() + static_cast<std::ptrdiff_t>(lowest),
                             ways[n1].begin() + static_cast<std::ptrdiff_t>(lowest + n1 * n2 + 1));
}

// u_counts(n1, n2), kept: every figure of two groups has the same sizes,
// so the counts are made once per pair of sizes.
const std::vector<double>& known_u_counts(std::size_t n1, std::size_t n2) {
  static std::map<std::pair<std::size_t, std::size_t>, std::vector<double>> known;
  auto [at, added] = known.try_emplace({n1, n2});
  if (added) at->second = u_counts(n1, n2);
  return at->second;
}

double exact_p(double u, std::size_t n1, std::size_t n2) {
  const std::vector<double>& counts = known_u_counts(n1, n2);
  double total = 0, at_or_below = 0, at_or_above = 0;
  for (std::size_t k = 0; k < counts.size(); k++) {
    double value = static_cast<double>(k);
    total += counts[k];
    if (value <= u) at_or_below += counts[k];
    if (value >= u) at_or_above += counts[k];
  }
  return std::min(1.0, 2 * std::min(at_or_below, at_or_above) / total);
}

double normal_p(double u, double tie_term, std::size_t n1, std::size_t n2) {
  double m = static_cast<double>(n1), n = static_cast<double>(n2), total = m + n;
  double variance = m * n / 12 * ((total + 1) - tie_term / (total * (total - 1)));
  if (!(variance > 0)) return 1;  // every value tied: nothing tells the groups apart
  double distance = std::fabs(u - m * n / 2);
  double z = std::max(0.0, distance - 0.5) / std::sqrt(variance);
  return std::min(1.0, std::erfc(z / std::sqrt(2.0)));
}

// The z with P(Z > z) = tail for a standard normal Z, by bisection on
// std::erfc (monotonic), to within a few units in the last place.
double normal_upper_quantile(double tail) {
  double low = 0, high = 40;
  for (int i = 0; i < 200 && low < high; i++) {
    const double middle = (low + high) / 2;
    if (middle <= low || middle >= high) break;
    if (std::erfc(middle / std::sqrt(2.0)) / 2 > tail) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return high;
}

}  // namespace

UTest mann_whitney(std::span<const double> a, std::span<const double> b) {
  Ranked ranked = rank_statistic(a, b);
  bool exact = ranked.tie_term == 0 && a.size() <= exact_test_limit && b.size() <= exact_test_limit;
  if (exact) {
    // U is symmetric in the groups: count subsets of the smaller one.
    double p = a.size() <= b.size() ? exact_p(static_cast<double>(a.size() * b.size()) - ranked.u,
                                              a.size(), b.size())
                                    : exact_p(ranked.u, b.size(), a.size());
    return UTest{ranked.u, p, true};
  }
  return UTest{ranked.u, normal_p(ranked.u, ranked.tie_term, a.size(), b.size()), false};
}

double smallest_p_value(std::size_t n1, std::size_t n2) {
  // 1 / C(n1+n2, n1) as a running product, which stays within range.
  double p = 2;
  std::size_t k = std::min(n1, n2), n = n1 + n2;
  for (std::size_t i = 1; i <= k; i++) {
    p *= static_cast<double>(i) / static_cast<double>(n - k + i);
  }
  return std::min(1.0, p);
}

std::optional<std::size_t> u_critical_value(std::size_t n1, std::size_t n2, double level) {
  if (n1 == 0 || n2 == 0 || !(level > 0)) return std::nullopt;
  if (n1 <= exact_test_limit && n2 <= exact_test_limit) {
    // U is symmetric in the groups: count subsets of the smaller one.
    const std::vector<double>& counts = n1 <= n2 ? known_u_counts(n1, n2) : known_u_counts(n2, n1);
    double total = 0;
    for (double count : counts) total += count;
    std::optional<std::size_t> c;
    double at_or_below = 0;
    for (std::size_t k = 0; k < counts.size(); k++) {
      at_or_below += counts[k];
      if (!(2 * at_or_below <= level * total)) break;
      c = k;
    }
    return c;
  }
  // P(U <= c) ~ Phi((c + 0.5 - n1 n2 / 2) / sd).
  const double m = static_cast<double>(n1), n = static_cast<double>(n2);
  const double sd = std::sqrt(m * n * (m + n + 1) / 12);
  const double c = std::floor(m * n / 2 - 0.5 - normal_upper_quantile(level / 2) * sd);
  if (!(c >= 0)) return std::nullopt;
  return static_cast<std::size_t>(c);
}

std::size_t runs_needed(double alpha) {
  std::size_t n = 1;
  while (smallest_p_value(n, n) >= alpha && n < exact_test_limit) n++;
  return n;
}

}  // namespace results
