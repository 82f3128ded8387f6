// A call's latency histogram and its operations: the buckets a time falls
// in and their scheme, one bucket's calls (a cell), the fixed histogram a timed loop fills
// without allocating, the sparse distribution of its non-empty buckets,
// exact merging of both (counts and sums add, so that threads, rounds,
// processes and hosts merge in any order to the same bytes), and the
// percentile read from a distribution.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace results::latency {

// The buckets, by nanoseconds: below exact_below one bucket per
// nanosecond (the clock's own resolution, so exact); from there on,
// sub_buckets buckets per power of two, each 1/128 of its power of two
// wide (at most 0.78 % of any value in it); from 2^top_exponent ns (about
// 137 s) on, one last bucket that counts everything longer.
inline constexpr int sub_bits = 7;
inline constexpr std::uint64_t exact_below = std::uint64_t{1} << sub_bits;
inline constexpr int sub_buckets = 1 << sub_bits;
inline constexpr int top_exponent = 37;
inline constexpr int bucket_count = sub_buckets * (top_exponent - sub_bits + 1) + 1;
inline constexpr int overflow_bucket = bucket_count - 1;

// The bucket scheme by the names comparison.json gives its numbers:
// buckets are comparable only under one scheme, so a file must hold
// exactly these for its latency rows to be read.
struct SchemeField {
  std::string_view key;
  std::uint64_t value;
};
inline constexpr SchemeField latency_scheme[] = {
    {"exact_below_ns", exact_below},
    {"sub_buckets", sub_buckets},
    {"last_bucket_from_ns", std::uint64_t{1} << top_exponent},
    {"buckets", bucket_count},
};

// Beside the scheme in comparison.json: the step of the clock the times
// were read with, in nanoseconds, and the largest step a file may give
// (a clock coarser than a millisecond times no file call).
inline constexpr std::string_view clock_step_key = "clock_step_ns";
inline constexpr std::uint64_t max_clock_step_ns = 1000000;

// The bucket of a time in nanoseconds: a few integer instructions, no
// table, no logarithm.
constexpr int bucket_of(std::uint64_t ns) {
  if (ns < exact_below) return static_cast<int>(ns);
  const int exponent = 63 - std::countl_zero(ns);
  if (exponent >= top_exponent) return overflow_bucket;
  const int shift = exponent - sub_bits;
  return (shift + 1) * sub_buckets + static_cast<int>((ns >> shift) & (exact_below - 1));
}

// The bucket's bounds, [low, high) nanoseconds; the last bucket's high
// is 0, meaning none.
std::uint64_t bucket_low(int bucket);
std::uint64_t bucket_high(int bucket);

// One bucket's calls and the sum of their times, so that a mean is exact.
struct Cell {
  std::uint64_t count = 0;
  std::uint64_t sum_ns = 0;
  Cell& operator+=(const Cell& other) {
    count += other.count;
    sum_ns += other.sum_ns;
    return *this;
  }
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The mean time of a cell's calls (it holds at least one).
inline double mean_ns(const Cell& cell) {
  return static_cast<double>(cell.sum_ns) / static_cast<double>(cell.count);
}

// A histogram of one call in one thread: fixed memory, filled by add
// alone. Counts and sums are 64 bits: a sum overflows after 584 years.
struct Histogram {
  std::array<Cell, bucket_count> cells{};
  void add(std::uint64_t ns) {
    Cell& cell = cells[static_cast<std::size_t>(bucket_of(ns))];
    cell.count++;
    cell.sum_ns += ns;
  }
  // Adds other's calls, bucket by bucket: no allocation, one pass.
  void merge(const Histogram& other) {
    for (std::size_t b = 0; b < cells.size(); b++) cells[b] += other.cells[b];
  }
  void clear() { cells.fill(Cell{}); }
};

// A distribution merged from buckets: counts by bucket, sparse.
struct Merged {
  std::vector<std::pair<int, Cell>> buckets;  // by bucket, ascending, each once
  std::uint64_t count = 0;
  std::uint64_t sum_ns = 0;
  // Adds other's calls: a bucket both hold adds its cells, the others
  // are taken as they are; linear in the two sizes.
  void merge(const Merged& other);
};

// The rank of the p-quantile among count calls: ceil(p x count), at
// least 1 (the first call).
std::uint64_t percentile_rank(std::uint64_t count, double p);

// A percentile is told only with at least 10 / (1 - p) calls (p < 1).
std::uint64_t min_calls_for(double p);

// The bucket where the p-quantile's call (the percentile_rank-th) lies;
// nothing with fewer than min_calls_for(p) calls behind it.
std::optional<int> percentile_bucket(const Merged& merged, double p);

// The p-quantile's bucket mean (the mean time of the calls in its
// bucket), in nanoseconds; nothing where percentile_bucket gives nothing.
std::optional<double> percentile(const Merged& merged, double p);

}  // namespace results::latency
