// How much one group of runs differs from another, as a ratio: the
// Hodges-Lehmann estimate (the median of every ratio b / a of a run of the
// group to a run of its reference) and its distribution-free interval from
// the Mann-Whitney distribution. No assumption about the runs' spread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace results {

struct RatioEstimate {
  double ratio;                // the median of the pairwise ratios
  std::optional<double> low;   // the interval, when the groups are large
  std::optional<double> high;  // enough to reach its level; else none
};

// b relative to a, with the interval [r(c + 1), r(n1 n2 - c)] of the sorted
// pairwise ratios, c from u_critical_value: when b's values are a's
// distribution scaled by a factor, it holds that factor with a chance of at
// least 1 - level. With an even number of pairs the median is the geometric
// mean of the middle two, so that swapping the groups gives the reciprocal.
// None unless every value is positive and finite. Sorts both groups, then
// counts through them at most 64 times per order statistic: no memory for
// the n1 n2 ratios and no time that grows with their number.
std::optional<RatioEstimate> hodges_lehmann_ratio(std::span<const double> a,
                                                  std::span<const double> b, double level);

}  // namespace results
