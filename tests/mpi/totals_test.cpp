// The two totals over processes: the sum of their rates and the aggregate
// over the span from the earliest start to the latest end, and the spans
// that must be left out of both.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mpi/totals.hpp"

namespace {

constexpr double count = 1000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A timed span from start to end, its rate from the count.
SpanRecord span(double start, double end, double uncertainty = 0) {
  return SpanRecord{start, end, end - start, count / (end - start), outcome_measured, uncertainty};
}

TEST(Totals, SumAndAggregateOfOverlappingSpans) {
  struct Case {
    const char* what;
    std::vector<SpanRecord> records;
    double sum;
    double window;
    double aggregate;
  } cases[] = {
      // Alone, both totals are the process's own rate.
      {"one process", {span(10, 12)}, 500, 2, 500},
      // Started and ended together: the aggregate equals the sum.
      {"same span", {span(0, 4), span(0, 4)}, 500, 4, 500},
      // Staggered spans: the window runs from 0 to 6, longer than either.
      {"staggered", {span(0, 4), span(2, 6)}, 500, 6, 2000.0 / 6},
      // One slow process holds the window open for all.
      {"straggler", {span(0, 1), span(0, 1), span(0, 8)}, 2125, 8, 375},
  };
  for (const Case& c : cases) {
    const Totals t = compute_totals(c.records, count);
    EXPECT_EQ(t.counted, static_cast<std::int32_t>(c.records.size())) << c.what;
    EXPECT_DOUBLE_EQ(t.sum, c.sum) << c.what;
    EXPECT_DOUBLE_EQ(t.window, c.window) << c.what;
    EXPECT_DOUBLE_EQ(t.aggregate, c.aggregate) << c.what;
    EXPECT_LE(t.aggregate, t.sum) << c.what;
    EXPECT_TRUE(t.left_out.empty()) << c.what;
  }
}

// Clock offsets that disagree with the spans (a process's readings put
// inside a shorter window than its own span) never make the aggregate
// exceed the sum.
TEST(Totals, WindowNeverShorterThanTheLongestSpan) {
  SpanRecord shifted = span(0, 4);
  shifted.start = 1;  // on process 0's clock, after a wrong offset
  shifted.end = 2;
  const Totals t = compute_totals({span(1, 2), shifted}, count);
  EXPECT_DOUBLE_EQ(t.window, 4);
  EXPECT_LE(t.aggregate, t.sum);
}

TEST(Totals, LargestClockUncertaintyOfTheCounted) {
  const Totals t = compute_totals({span(0, 1, 0), span(0, 1, 0.003), span(0, 1, 0.001)}, count);
  EXPECT_DOUBLE_EQ(t.clock_uncertainty, 0.003);
}

// A span that could not be timed is named and left out of both totals,
// never added as an infinite or negative rate.
TEST(Totals, LeavesOutSpansThatCouldNotBeTimed) {
  SpanRecord zero = span(0, 1);
  zero.spent = 0;
  zero.result = inf;
  SpanRecord negative = span(0, 1);
  negative.spent = -1;
  negative.result = -count;
  SpanRecord lost_clock = span(0, 1);
  lost_clock.end = nan;
  SpanRecord nan_rate = span(0, 1);
  nan_rate.result = nan;
  const std::vector<SpanRecord> records = {span(0, 2), zero,     negative,
                                           lost_clock, nan_rate, span(1, 3)};
  const Totals t = compute_totals(records, count);
  EXPECT_EQ(t.counted, 2);
  EXPECT_EQ(t.left_out, (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ(t.sum, 1000);
  EXPECT_DOUBLE_EQ(t.window, 3);
  EXPECT_DOUBLE_EQ(t.aggregate, 2000.0 / 3);
}

TEST(Totals, NothingCountedWhenNoSpanWasTimed) {
  SpanRecord zero = span(0, 1);
  zero.spent = 0;
  const Totals t = compute_totals({zero, zero}, count);
  EXPECT_EQ(t.counted, 0);
  EXPECT_EQ(t.left_out.size(), 2u);
  EXPECT_EQ(t.sum, 0);
  EXPECT_EQ(t.aggregate, 0);
}

}  // namespace
