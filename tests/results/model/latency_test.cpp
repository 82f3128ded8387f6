// The latency buckets, the histogram's percentiles and merging, and the
// latency table worked out by hand from a few rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "results/model/latency.hpp"

namespace {

using namespace results::latency;
using results::Scope;
using RTest = results::Test;

TEST(LatencyBuckets, KnownValuesFallInTheirBuckets) {
  struct Case {
    std::uint64_t ns;
    int bucket;
  } cases[] = {
      {0, 0},
      {1, 1},
      {127, 127},
      {128, 128},
      {255, 255},
      {256, 256},
      {257, 256},
      {258, 257},
      {511, 383},
      {512, 384},
      {std::uint64_t{1} << 37, overflow_bucket},
      {std::numeric_limits<std::uint64_t>::max(), overflow_bucket},
  };
  for (const Case& c : cases) EXPECT_EQ(bucket_of(c.ns), c.bucket) << c.ns;
  EXPECT_EQ(bucket_of((std::uint64_t{1} << 37) - 1), overflow_bucket - 1);
}

// Every value lies in its bucket's bounds, and from 128 ns on a bucket is
// at most 1/128 of its low bound wide: within 1 % from 10 ns (exact
// below 128) to past 100 s.
TEST(LatencyBuckets, BoundsHoldTheirValuesWithinTheStatedWidth) {
  for (double ns = 1; ns < 1.37e11; ns *= 1.0137) {
    const auto v = static_cast<std::uint64_t>(ns);
    const int b = bucket_of(v);
    ASSERT_LE(bucket_low(b), v) << v;
    ASSERT_LT(v, bucket_high(b)) << v;
    if (v >= exact_below) {
      ASSERT_LE(static_cast<double>(bucket_high(b) - bucket_low(b)),
                static_cast<double>(bucket_low(b)) / 128.0)
          << v;
    } else {
      ASSERT_EQ(bucket_high(b) - bucket_low(b), 1u);
    }
  }
  // The buckets tile the line: each starts where the one before ends.
  for (int b = 1; b < overflow_bucket; b++) ASSERT_EQ(bucket_low(b), bucket_high(b - 1)) << b;
  EXPECT_EQ(bucket_high(overflow_bucket), 0u);
}

Merged merged_of(const Histogram& h) {
  std::vector<Row> rows;
  append_rows(h, "a", RTest::files_descriptors, Scope::single, 5, 0, 1, rows);
  std::vector<const Row*> pointers;
  for (const Row& row : rows) pointers.push_back(&row);
  return merge(pointers);
}

TEST(LatencyHistogram, PercentilesLieWithinTheirBucketsWidth) {
  auto h = std::make_unique<Histogram>();
  // 1000 to 10999 ns, one call each: the p-quantile is about 1000 + p x 10000.
  for (std::uint64_t v = 1000; v < 11000; v++) h->add(v);
  const Merged m = merged_of(*h);
  EXPECT_EQ(m.count, 10000u);
  EXPECT_EQ(m.sum_ns, (1000u + 10999u) * 10000u / 2);
  for (double p : {0.5, 0.9, 0.99, 0.999}) {
    const std::optional<double> value = percentile(m, p);
    ASSERT_TRUE(value) << p;
    const double exact = 1000 + std::ceil(p * 10000) - 1;
    EXPECT_NEAR(*value, exact, exact / 128) << p;
  }
}

TEST(LatencyHistogram, APercentileNeedsTenOverOneMinusPCalls) {
  struct Case {
    double p;
    std::uint64_t fewest;
  } cases[] = {{0.5, 20}, {0.9, 100}, {0.99, 1000}, {0.999, 10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(min_calls_for(c.p), c.fewest) << c.p;
    auto h = std::make_unique<Histogram>();
    for (std::uint64_t i = 0; i + 1 < c.fewest; i++) h->add(500);
    EXPECT_FALSE(percentile(merged_of(*h), c.p)) << c.p;
    h->add(500);
    EXPECT_EQ(percentile(merged_of(*h), c.p), 500.0) << c.p;
  }
}

// Two threads' histograms of one round, appended as rows, merge into the
// histogram of all their calls.
TEST(LatencyHistogram, ThreadsMergeIntoOneDistribution) {
  auto one = std::make_unique<Histogram>(), two = std::make_unique<Histogram>(),
       both = std::make_unique<Histogram>();
  for (std::uint64_t v : {300u, 300u, 4000u, 70000u}) {
    one->add(v);
    both->add(v);
  }
  for (std::uint64_t v : {300u, 5000u, 1u << 30}) {
    two->add(v);
    both->add(v);
  }
  std::vector<Row> rows;
  append_rows(*one, "a", RTest::files_streams, Scope::overall, 0, 3, 2, rows);
  append_rows(*two, "a", RTest::files_streams, Scope::overall, 0, 3, 2, rows);
  std::vector<const Row*> pointers;
  for (const Row& row : rows) pointers.push_back(&row);
  const Merged merged = merge(pointers);
  const Merged expected = merged_of(*both);
  ASSERT_EQ(merged.buckets.size(), expected.buckets.size());
  for (std::size_t i = 0; i < merged.buckets.size(); i++) {
    EXPECT_EQ(merged.buckets[i].first, expected.buckets[i].first);
    EXPECT_EQ(merged.buckets[i].second.count, expected.buckets[i].second.count);
    EXPECT_EQ(merged.buckets[i].second.sum_ns, expected.buckets[i].second.sum_ns);
  }
  EXPECT_EQ(merged.count, 7u);
}

// Two histograms merged, and the two sparse distributions of their
// non-empty buckets merged, against their cells added by hand: a bucket
// both hold adds its counts and sums, the others are kept as they are,
// in bucket order.
TEST(LatencyHistogram, MergingAddsTheCellsOfEachBucket) {
  struct Expected {
    std::uint64_t in_bucket;  // a time that falls in the bucket
    Cell cell;
  };
  struct Case {
    const char* name;
    std::vector<std::uint64_t> one, two;
    std::vector<Expected> cells;  // by bucket, ascending
  };
  const std::uint64_t long_call = std::uint64_t{1} << 40;
  const std::uint64_t longest = std::uint64_t{1} << 38;
  const Case cases[] = {
      {"one side empty", {}, {5, 5, 700}, {{5, {2, 10}}, {700, {1, 700}}}},
      {"the second's buckets below the first's",
       {9000},
       {3, 130},
       {{3, {1, 3}}, {130, {1, 130}}, {9000, {1, 9000}}}},
      {"shared buckets", {300, 300, 4000}, {300, 4001}, {{300, {3, 900}}, {4000, {2, 8001}}}},
      {"past the last bucket",
       {long_call},
       {longest, 7},
       {{7, {1, 7}}, {longest, {2, long_call + longest}}}},
  };
  for (const Case& c : cases) {
    auto one = std::make_unique<Histogram>(), two = std::make_unique<Histogram>();
    for (std::uint64_t v : c.one) one->add(v);
    for (std::uint64_t v : c.two) two->add(v);
    Merged sparse = merged_of(*one);
    sparse.merge(merged_of(*two));
    one->merge(*two);

    std::vector<Cell> by_hand(static_cast<std::size_t>(bucket_count));
    Cell total;
    for (const Expected& e : c.cells) {
      by_hand[static_cast<std::size_t>(bucket_of(e.in_bucket))] = e.cell;
      total.count += e.cell.count;
      total.sum_ns += e.cell.sum_ns;
    }
    for (int b = 0; b < bucket_count; b++) {
      ASSERT_EQ(one->cells[static_cast<std::size_t>(b)], by_hand[static_cast<std::size_t>(b)])
          << c.name << ", bucket " << b;
    }
    ASSERT_EQ(sparse.buckets.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < c.cells.size(); i++) {
      EXPECT_EQ(sparse.buckets[i].first, bucket_of(c.cells[i].in_bucket)) << c.name << ", " << i;
      EXPECT_EQ(sparse.buckets[i].second, c.cells[i].cell) << c.name << ", " << i;
    }
    EXPECT_EQ(sparse.count, total.count) << c.name;
    EXPECT_EQ(sparse.sum_ns, total.sum_ns) << c.name;
  }
}

// Rows of a figure for two directories over a first stage (20 rounds in
// 10 batches of 2), worked out by hand: every call of "open" in b takes
// 2000 ns, except the first of each round, 2500; in a, 1000 ns in even
// batches and 1010 in odd ones. Each batch's p50 ratio is 2000 / 1000 or
// 2000 / 1010, so the ratio is their geometric mean.
TEST(LatencyTable, WorkedOutByHandFromAFewRows) {
  std::vector<Row> rows;
  const int open = *call_named(RTest::files_descriptors, "open");
  for (int batch = 0; batch < 10; batch++) {
    const std::uint64_t a = batch % 2 == 0 ? 1000 : 1010;
    rows.push_back(
        {"a", RTest::files_descriptors, Scope::single, open, batch, 2, bucket_of(a), {60, 60 * a}});
    rows.push_back({"b",
                    RTest::files_descriptors,
                    Scope::single,
                    open,
                    batch,
                    2,
                    bucket_of(2000),
                    {58, 116000}});
    rows.push_back(
        {"b", RTest::files_descriptors, Scope::single, open, batch, 2, bucket_of(2500), {2, 5000}});
  }
  const std::vector<std::string> directories{"a", "b"};
  const LatencyTable table = latency_table(rows, directories, {0.05, 0, 5}, 0);
  ASSERT_EQ(table.distributions.size(), 2u);
  const CallDistribution& b = table.distributions[1];
  EXPECT_EQ(b.directory, "b");
  EXPECT_EQ(b.count, 600u);
  EXPECT_DOUBLE_EQ(b.mean_ns, (10 * 116000.0 + 10 * 5000.0) / 600);
  EXPECT_EQ(b.percentiles[0], 2000.0);  // p50
  EXPECT_EQ(b.percentiles[1], 2000.0);  // p90
  EXPECT_FALSE(b.percentiles[2]);       // p99: 600 < 1000 calls
  EXPECT_DOUBLE_EQ(b.max_ns, 2500.0);
  // p50 alone has a ratio: p99 lacks 50 calls beyond it in each batch.
  ASSERT_EQ(table.ratios.size(), 1u);
  EXPECT_EQ(table.family, 1);
  const RatioEstimate& r = table.ratios[0];
  EXPECT_EQ(r.p, 0.5);
  EXPECT_EQ(r.batches, 10);
  EXPECT_FALSE(r.identical);
  EXPECT_EQ(r.estimate.rounds, 20);
  EXPECT_NEAR(r.estimate.ratio, std::sqrt(2.0 * 2000.0 / 1010.0), 1e-12);
  EXPECT_LT(r.estimate.low, r.estimate.ratio);
  EXPECT_GT(r.estimate.low, 1.9);
  EXPECT_EQ(r.estimate.verdict, results::blocks::Verdict::higher);
}

// The ratios two cells and a clock step allow, worked by hand: 1000 ns
// lies in [1000, 1004) (4 ns cells from 512 on), 1100 in [1096, 1104)
// (8 ns cells from 1024 on), 50 in the exact cell [50, 51).
TEST(LatencyResolution, TheCellsAndTheClockStepBoundTheRatio) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::uint64_t reference_ns, other_ns, step;
    double low, high;
  };
  const Case cases[] = {
      {1000, 1100, 0, 1096.0 / 1004, 1104.0 / 1000},
      {1000, 1100, 20, 1076.0 / 1024, 1124.0 / 980},
      {1100, 1000, 20, 980.0 / 1124, 1024.0 / 1076},
      {50, 50, 0, 50.0 / 51, 51.0 / 50},
      {50, 50, 50, 0, inf},  // a step as long as the call: nothing resolved
      {1000, std::uint64_t{1} << 40, 0, double(std::uint64_t{1} << 37) / 1004, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference_ns << " " << c.other_ns << " " << c.step);
    const Resolution r = resolution_of(bucket_of(c.reference_ns), bucket_of(c.other_ns), c.step);
    EXPECT_DOUBLE_EQ(r.low, c.low);
    if (std::isinf(c.high)) {
      EXPECT_TRUE(std::isinf(r.high));
    } else {
      EXPECT_DOUBLE_EQ(r.high, c.high);
    }
  }
}

// Two directories whose median lies in the same cell in every batch: a
// ratio of 1 and no spread, out of the family, its interval the two
// cells' resolution, which holds 1. One cell apart or more, the
// resolution alone decides; a coarse clock step widens it.
TEST(LatencyTable, IdenticalBatchesTakeTheirCellsResolution) {
  struct Case {
    std::uint64_t b_ns, step;
    double low, high;
    results::blocks::Verdict verdict;
  };
  using results::blocks::Verdict;
  // 610 lies in [608, 612), 700 in [700, 704).
  const Case cases[] = {
      {610, 0, 608.0 / 612, 612.0 / 608, Verdict::undecided},
      {700, 0, 700.0 / 612, 704.0 / 608, Verdict::higher},
      {700, 20, 680.0 / 632, 724.0 / 588, Verdict::higher},
      {700, 100, 600.0 / 712, 804.0 / 508, Verdict::undecided},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b_ns << " ns at a step of " << c.step);
    std::vector<Row> rows;
    for (int batch = 0; batch < 10; batch++) {
      rows.push_back(
          {"a", RTest::bytewise_write, Scope::single, 8, batch, 2, bucket_of(610), {100, 61000}});
      rows.push_back({"b",
                      RTest::bytewise_write,
                      Scope::single,
                      8,
                      batch,
                      2,
                      bucket_of(c.b_ns),
                      {100, 100 * c.b_ns}});
    }
    const std::vector<std::string> directories{"a", "b"};
    const LatencyTable table = latency_table(rows, directories, {0.05, 0, 5}, c.step);
    ASSERT_EQ(table.ratios.size(), 1u);
    const RatioEstimate& r = table.ratios[0];
    EXPECT_TRUE(r.identical);
    EXPECT_EQ(table.family, 0);
    EXPECT_DOUBLE_EQ(r.estimate.ratio, static_cast<double>(c.b_ns) / 610);
    EXPECT_TRUE(r.at_resolution);
    EXPECT_DOUBLE_EQ(r.estimate.low, c.low);
    EXPECT_DOUBLE_EQ(r.estimate.high, c.high);
    EXPECT_EQ(r.estimate.verdict, c.verdict);
  }
}

// Nine batches of ten (a figure the time cut short), or ten of unequal
// rounds: distributions, no ratio.
TEST(LatencyTable, AFigureWithoutItsBatchesWholeHasNoRatio) {
  std::vector<Row> rows;
  for (int batch = 0; batch < 9; batch++) {
    for (const char* d : {"a", "b"}) {
      rows.push_back(
          {d, RTest::bytewise_write, Scope::overall, 8, batch, 2, bucket_of(900), {100, 90000}});
    }
  }
  for (const char* d : {"a", "b"}) {
    rows.push_back(
        {d, RTest::bytewise_write, Scope::single, 8, 0, 3, bucket_of(900), {100, 90000}});
    for (int batch = 1; batch < 10; batch++) {
      rows.push_back(
          {d, RTest::bytewise_write, Scope::single, 8, batch, 2, bucket_of(900), {100, 90000}});
    }
  }
  const std::vector<std::string> directories{"a", "b"};
  const LatencyTable table = latency_table(rows, directories, {0.05, 0, 5}, 0);
  EXPECT_EQ(table.distributions.size(), 4u);
  EXPECT_TRUE(table.ratios.empty());
}

// Each call's share of its cycle: its mean over the means of its test's
// calls in that scope and directory, worked by hand.
TEST(LatencyTable, EachCallHasItsShareOfTheCycle) {
  std::vector<CallDistribution> rows;
  auto add = [&](RTest test, Scope scope, int call, const char* directory, double mean) {
    CallDistribution d;
    d.test = test;
    d.scope = scope;
    d.call = call;
    d.directory = directory;
    d.count = 100;
    d.mean_ns = mean;
    rows.push_back(d);
  };
  add(RTest::files_descriptors, Scope::single, 5, "a", 1000);
  add(RTest::files_descriptors, Scope::single, 6, "a", 2000);
  add(RTest::files_descriptors, Scope::single, 7, "a", 5000);
  add(RTest::files_descriptors, Scope::single, 5, "b", 3000);   // another directory
  add(RTest::files_descriptors, Scope::overall, 5, "a", 7000);  // another scope
  add(RTest::bytewise_write, Scope::single, 8, "a", 900);
  set_cycle_shares(rows);
  const double expected[] = {0.125, 0.25, 0.625, 1, 1, 1};
  for (std::size_t i = 0; i < rows.size(); i++) EXPECT_DOUBLE_EQ(rows[i].cycle_share, expected[i]);
}

}  // namespace
