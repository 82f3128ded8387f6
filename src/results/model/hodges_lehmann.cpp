// The k-th smallest of the n1 n2 pairwise ratios found without listing
// them: a bisection over the ordered doubles, counting the ratios at or
// below a value with two pointers over the sorted groups.
#include "results/model/hodges_lehmann.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "results/model/mann_whitney.hpp"

namespace results {

namespace {

// Ratios of positive values are non-negative (0 and inf when the values
// are extreme); the bits of non-negative doubles order as they do.
std::uint64_t order_key(double value) { return std::bit_cast<std::uint64_t>(value); }
double from_order_key(std::uint64_t key) { return std::bit_cast<double>(key); }

class PairwiseRatios {
 public:
  // a and b sorted ascending, every value positive and finite.
  PairwiseRatios(std::vector<double> a, std::vector<double> b)
      : a_(std::move(a)), b_(std::move(b)) {}

  std::size_t count() const { return a_.size() * b_.size(); }

  // The k-th smallest ratio, k from 1 to count(): the smallest t with at
  // least k ratios at or below it, which is itself one of the ratios.
  double kth(std::size_t k) const {
    std::uint64_t low = order_key(b_.front() / a_.back());
    std::uint64_t high = order_key(b_.back() / a_.front());
    while (low < high) {
      const std::uint64_t middle = low + (high - low) / 2;
      if (at_or_below(from_order_key(middle)) >= k) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return from_order_key(low);
  }

 private:
  // How many b[j] / a[i] are at or below t. For each j the ratio falls as
  // a[i] grows (a correctly rounded division keeps that order), so the
  // count of b's that pass never shrinks from one i to the next.
  std::size_t at_or_below(double t) const {
    std::size_t total = 0, j = 0;
    for (double a : a_) {
      while (j < b_.size() && b_[j] / a <= t) j++;
      total += j;
    }
    return total;
  }

  std::vector<double> a_, b_;
};

std::vector<double> sorted_positive(std::span<const double> values, bool& usable) {
  std::vector<double> out(values.begin(), values.end());
  for (double v : out) usable = usable && std::isfinite(v) && v > 0;
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::optional<RatioEstimate> hodges_lehmann_ratio(std::span<const double> a,
                                                  std::span<const double> b, double level) {
  if (a.empty() || b.empty()) return std::nullopt;
  bool usable = true;
  std::vector<double> sorted_a = sorted_positive(a, usable);
  std::vector<double> sorted_b = sorted_positive(b, usable);
  if (!usable) return std::nullopt;
  const PairwiseRatios ratios(std::move(sorted_a), std::move(sorted_b));
  const std::size_t n = ratios.count();
  RatioEstimate estimate{};
  if (n % 2 == 1) {
    estimate.ratio = ratios.kth(n / 2 + 1);
  } else {
    estimate.ratio = std::sqrt(ratios.kth(n / 2)) * std::sqrt(ratios.kth(n / 2 + 1));
  }
  const std::optional<std::size_t> c = u_critical_value(a.size(), b.size(), level);
  if (c && *c + 1 <= n - *c) {
    estimate.low = ratios.kth(*c + 1);
    estimate.high = ratios.kth(n - *c);
  }
  return estimate;
}

}  // namespace results
