// Median by sorting, mean and standard deviation in two passes.
#include "results/model/summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace results {

Summary summarize(std::span<const double> values) {
  // Works on a copy, as the caller's values are read-only and the median, minimum and maximum need
  // them in order.
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  Summary s;
  s.n = sorted.size();
  std::size_t half = s.n / 2;
  // With 5 values the median is element 2; with 4 it is the mean of elements 1 and 2. An empty
  // input would index before the start.
  s.median = s.n % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
  s.minimum = sorted.front();
  s.maximum = sorted.back();
  double sum = 0;
  for (double v : sorted) sum += v;
  s.mean = sum / static_cast<double>(s.n);
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  // Returns before the division by n - 1, which would be zero.
  if (s.n < 2) {
    s.sd = none;
    s.cv = none;
    return s;
  }
  double squares = 0;
  for (double v : sorted) squares += (v - s.mean) * (v - s.mean);
  s.sd = std::sqrt(squares / static_cast<double>(s.n - 1));
  // The absolute mean keeps cv from turning negative.
  s.cv = s.mean != 0 ? 100 * s.sd / std::fabs(s.mean) : none;
  return s;
}

double field_value(const Summary& summary, const SummaryField& field) {
  return field.member == nullptr ? static_cast<double>(summary.n) : summary.*field.member;
}

}  // namespace results
