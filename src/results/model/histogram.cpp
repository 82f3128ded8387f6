// The buckets' bounds, merging of sparse distributions and the percentile
// read from one.
#include "results/model/histogram.hpp"

#include <algorithm>
#include <cmath>

namespace results::latency {

// Inverts bucket_of. Bucket 300 has the shift 300 / 128 - 1 = 1 and the step 300 % 128 = 44, so it
// starts at (128 + 44) << 1 = 344 ns; a negative bucket starts at 0.
std::uint64_t bucket_low(int bucket) {
  if (bucket < 0) return 0;
  if (bucket >= overflow_bucket) return std::uint64_t{1} << top_exponent;
  if (bucket < sub_buckets) return static_cast<std::uint64_t>(bucket);
  const int shift = bucket / sub_buckets - 1;
  const auto step = static_cast<std::uint64_t>(bucket % sub_buckets);
  return (exact_below + step) << shift;
}

// Where the next bucket starts: bucket 300 ends before (128 + 44 + 1) << 1 = 346 ns. Callers must
// test for 0 before using the result as a bound.
std::uint64_t bucket_high(int bucket) {
  if (bucket >= overflow_bucket) return 0;
  if (bucket < sub_buckets) return static_cast<std::uint64_t>(bucket) + 1;
  const int shift = bucket / sub_buckets - 1;
  const auto step = static_cast<std::uint64_t>(bucket % sub_buckets);
  return (exact_below + step + 1) << shift;
}

void Merged::merge(const Merged& other) {
  std::vector<std::pair<int, Cell>> both;
  both.reserve(buckets.size() + other.buckets.size());
  auto mine = buckets.begin();
  auto theirs = other.buckets.begin();
  while (mine != buckets.end() || theirs != other.buckets.end()) {
    // The smaller bucket goes first, and a side that has run out gives way to the other. This
    // keeps the result ascending with each bucket once, as percentile_index's running count needs.
    if (theirs == other.buckets.end() || (mine != buckets.end() && mine->first < theirs->first)) {
      both.push_back(*mine++);
    } else if (mine == buckets.end() || theirs->first < mine->first) {
      both.push_back(*theirs++);
    } else {
      both.push_back(*mine++);
      both.back().second += (theirs++)->second;
    }
  }
  buckets = std::move(both);
  count += other.count;
  sum_ns += other.sum_ns;
}

std::uint64_t percentile_rank(std::uint64_t count, double p) {
  // Half of 5 calls is 2.5, which gives rank 3; with no calls the rank is still 1.
  return std::max<std::uint64_t>(
      1, static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(count))));
}

std::uint64_t min_calls_for(double p) {
  // Written as a negation so that a NaN p gets the unreachable minimum too.
  if (!(p < 1)) return UINT64_MAX;
  // Less a little, so that 10 / (1 - 0.999) is 10000 and not 10001.
  return static_cast<std::uint64_t>(std::ceil(10.0 / (1.0 - p) - 1e-6));
}

namespace {

// The index in merged.buckets of the p-quantile's bucket.
std::optional<std::size_t> percentile_index(const Merged& merged, double p) {
  if (merged.buckets.empty() || merged.count < min_calls_for(p)) return std::nullopt;
  const std::uint64_t rank = percentile_rank(merged.count, p);
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < merged.buckets.size(); i++) {
    seen += merged.buckets[i].second.count;
    if (seen >= rank) return i;
  }
  // Reached only when count is more than the cells' counts add up to; the last bucket then
  // answers.
  return merged.buckets.size() - 1;
}

}  // namespace

std::optional<int> percentile_bucket(const Merged& merged, double p) {
  const std::optional<std::size_t> i = percentile_index(merged, p);
  if (!i) return std::nullopt;
  return merged.buckets[*i].first;
}

std::optional<double> percentile(const Merged& merged, double p) {
  const std::optional<std::size_t> i = percentile_index(merged, p);
  if (!i) return std::nullopt;
  return mean_ns(merged.buckets[*i].second);
}

}  // namespace results::latency
