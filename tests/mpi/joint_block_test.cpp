// One all-clients block joined from every process's span: the window, the
// aggregate and the sum, which process ended last and how far the longest
// span was from the median one, and the first process that failed or
// could not be timed, named with its host.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "mpi/joint_block.hpp"

namespace {

constexpr double count = 600;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const std::vector<std::string> hosts{"node-a", "node-b", "node-c", "node-d"};

// A span from start to end on process 0's clock that lasted spent on the
// process's own clock (the same unless its clock offset was off).
SpanRecord span(double start, double end, double spent = 0, double uncertainty = 0) {
  if (spent == 0) spent = end - start;
  return SpanRecord{start, end, spent, count / spent, outcome_measured, uncertainty};
}

std::vector<std::optional<std::string>> no_failures(std::size_t processes) {
  return std::vector<std::optional<std::string>>(processes);
}

TEST(JoinSpans, WindowAggregateSumAndStragglerOfTheSpans) {
  struct Case {
    const char* what;
    std::vector<SpanRecord> spans;
    double window;
    double rate_sum;
    int last_rank;
    double slowest_to_median;
    double clock_uncertainty;
  } cases[] = {
      // Staggered starts an eighth of a second apart: the window runs
      // from process 0's start to process 1's end, longer than any span.
      {"staggered starts",
       {span(0, 0.5, 0, 0), span(0.125, 0.75, 0, 0.002), span(0.25, 0.625, 0, 0.001)},
       0.75,
       1200 + 960 + 1600,
       1,
       0.625 / 0.5,
       0.002},
      // The last to end is not the one that took longest: process 2
      // started late with a short span.
      {"late short span ends last",
       {span(0, 2), span(0, 3), span(2.5, 3.5)},
       3.5,
       300 + 200 + 600,
       2,
       3.0 / 2,
       0},
      // Offsets that put process 1's span inside a shorter window than it
      // lasted on its own clock: the window is still the longest span.
      {"window never shorter than the longest span",
       {span(1, 2), span(1.125, 1.875, 4), span(1.25, 1.75)},
       4,
       600 + 150 + 1200,
       0,
       4.0 / 1,
       0},
      // Four processes: the median is the mean of the middle two spans.
      {"even number of processes",
       {span(0, 1), span(0, 2), span(0, 3), span(0, 10)},
       10,
       600 + 300 + 200 + 60,
       3,
       10.0 / 2.5,
       0},
      // One process alone is its own median and its own last.
      {"one process", {span(5, 7)}, 2, 300, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const std::size_t processes = c.spans.size();
    const engine::JointBlock joint = join_spans(c.spans, count, no_failures(processes), hosts);
    EXPECT_EQ(joint.failure, "") << c.what;
    EXPECT_DOUBLE_EQ(joint.seconds, c.window) << c.what;
    // The aggregate as the files are checked for it: every process's
    // count over the window.
    EXPECT_DOUBLE_EQ(joint.rate, static_cast<double>(processes) * count / c.window) << c.what;
    EXPECT_DOUBLE_EQ(joint.rate_sum, c.rate_sum) << c.what;
    EXPECT_LE(joint.rate, joint.rate_sum) << c.what;
    EXPECT_EQ(joint.last_rank, c.last_rank) << c.what;
    EXPECT_DOUBLE_EQ(joint.slowest_to_median, c.slowest_to_median) << c.what;
    EXPECT_GE(joint.slowest_to_median, 1) << c.what;
    EXPECT_DOUBLE_EQ(joint.clock_uncertainty, c.clock_uncertainty) << c.what;
  }
}

// A block that one process could not measure is no block: it names the
// first such process in rank order with its host, whatever came after.
TEST(JoinSpans, FirstProcessThatFailedOrWasNotTimedIsNamed) {
  SpanRecord zero = span(0, 1);
  zero.spent = 0;
  SpanRecord lost_clock = span(0, 1);
  lost_clock.end = nan;
  SpanRecord not_opened = span(0, 1);
  not_opened.outcome = outcome_not_opened;
  const std::string text = "b: cannot create file: No space left on device";
  struct Case {
    const char* what;
    std::vector<SpanRecord> spans;
    std::vector<std::optional<std::string>> failures;
    std::string failure;
  } cases[] = {
      {"failure told by process 1",
       {span(0, 1), span(0, 1), span(0, 1)},
       {std::nullopt, text, std::nullopt},
       "process 1 on node-b: " + text},
      {"two failures: the lower rank",
       {span(0, 1), span(0, 1), span(0, 1)},
       {std::nullopt, "first", "second"},
       "process 1 on node-b: first"},
      {"zero seconds",
       {span(0, 1), span(0, 1), zero},
       no_failures(3),
       "process 2 on node-c: its span could not be timed"},
      {"clock reading lost",
       {lost_clock, span(0, 1)},
       no_failures(2),
       "process 0 on node-a: its span could not be timed"},
      {"outcome not measured, no text",
       {span(0, 1), not_opened},
       no_failures(2),
       "process 1 on node-b: its span could not be timed"},
      {"untimed before a failure told",
       {span(0, 1), zero, span(0, 1), span(0, 1)},
       {std::nullopt, std::nullopt, std::nullopt, "later"},
       "process 1 on node-b: its span could not be timed"},
      {"failure told and not timed: its text",
       {span(0, 1), zero},
       {std::nullopt, text},
       "process 1 on node-b: " + text},
      {"no process", {}, {}, "no process measured"},
  };
  for (const Case& c : cases) {
    const engine::JointBlock joint = join_spans(c.spans, count, c.failures, hosts);
    EXPECT_EQ(joint.failure, c.failure) << c.what;
    // Nothing of it can be taken for a measured block.
    EXPECT_EQ(joint.rate, 0) << c.what;
    EXPECT_EQ(joint.seconds, 0) << c.what;
    EXPECT_EQ(joint.last_rank, -1) << c.what;
  }
}

}  // namespace
