// The thread count: overflowed requests, the cap and the thread limit, and
// the same worked out from the environment by a program that starts the
// benchmark.
#include <gtest/gtest.h>

#include <climits>

#include "common/thread_count.hpp"

namespace {

TEST(RequestedThreads, OverflowedCountsStayAboveTheCap) {
  constexpr std::int64_t beyond = INT64_MAX;
  const struct {
    std::int32_t runtime;
    const char* env;
    std::int64_t expected;
  } cases[] = {
      {4, nullptr, 4},                         // no variable: the runtime's default
      {4, "4", 4},                             // in range: the runtime's count
      {3, "3,2", 3},                           // nested list: its first count
      {-1, "4294967295", 4294967295},          // wrapped to -1 by the runtime
      {INT32_MIN, "2147483648", 2147483648},   // wrapped to the most negative int
      {0, "4294967296", 4294967296},           // wrapped to 0
      {1, "4294967297", 4294967297},           // wrapped to a small count
      {1, " 4294967297 ,2", 4294967297},       // spaces around the first count
      {1, "+4294967297", 4294967297},          // a sign, as strtoul takes it
      {1, "\n4294967297\n", 4294967297},       // any white space around it
      {2, "99999999999999999999999", beyond},  // saturates instead of wrapping
      {-1, "bogus", beyond},                   // wrapped, and nothing to read back
      {2, "12x", 2},                           // not a count: the runtime decides
  };
  for (const auto& c : cases)
    EXPECT_EQ(requested_threads(c.runtime, c.env), c.expected) << (c.env ? c.env : "null");
}

TEST(TeamSize, CapThenThreadLimit) {
  const struct {
    std::int64_t requested, limit;
    std::int32_t expected;
  } cases[] = {
      {4, INT32_MAX, 4},
      {129, INT32_MAX, 128},
      {4294967295, INT32_MAX, 128},
      {4, 1, 1},
      {200, 16, 16},
      {0, INT32_MAX, 128},
      {-1, INT32_MAX, 128},
      {4, 0, 4},  // a limit below 1 is not a limit
  };
  for (const auto& c : cases)
    EXPECT_EQ(team_size(c.requested, c.limit), c.expected) << c.requested << " " << c.limit;
}

// What the runtime would report for the environment, then the same count:
// a count it can hold is its maximum, a larger one is read back from the
// text, and a thread limit is one count and nothing else.
TEST(ExpectedThreadCount, FromTheEnvironmentAsTheRuntimeReadsIt) {
  const struct {
    const char* num_threads;
    const char* limit;
    long processors;
    std::int64_t requested;
    std::int32_t team;
  } cases[] = {
      {nullptr, nullptr, 8, 8, 8},   {"3", nullptr, 8, 3, 3},
      {"200", nullptr, 8, 200, 128}, {"4294967296", nullptr, 8, 4294967296, 128},
      {"bogus", nullptr, 6, 6, 6},   {nullptr, nullptr, 0, 1, 1},
      {"16", "4", 8, 16, 4},         {"16", "+4 ", 8, 16, 4},
      {"16", "4,2", 8, 16, 16},      {"16", "0", 8, 16, 16},
      {"16", "", 8, 16, 16},
  };
  for (const auto& c : cases) {
    const thread_count count = expected_thread_count(c.num_threads, c.limit, c.processors);
    EXPECT_EQ(count.requested, c.requested) << (c.num_threads ? c.num_threads : "null");
    EXPECT_EQ(count.team, c.team) << (c.num_threads ? c.num_threads : "null") << " "
                                  << (c.limit ? c.limit : "null");
  }
}

}  // namespace
