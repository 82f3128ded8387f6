// Thread cap, banner and closing lines of the driver.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "driver/startup.hpp"

namespace {

// Checks, mostly by tables of inputs and results, how the driver settles its thread count and what
// it prints around a run. One group of helpers works on numbers: it recovers the count the user
// asked for, even where the runtime's 32-bit value wrapped, and brings it down to 128 and to any
// thread limit. The other group writes the banner and closing lines to string streams. The helpers
// are mostly called separately, but the banner cases take their shown count from the cap.
TEST(ThreadCap, KeepsCountsUpTo128AndCapsLarger) {
  const struct {
    std::int32_t maximum, expected;
  } cases[] = {{1, 1}, {2, 2}, {127, 127}, {128, 128}, {129, 128}, {4096, 128}, {INT_MAX, 128}};
  for (const auto& c : cases) EXPECT_EQ(cap_threads(c.maximum), c.expected) << c.maximum;
}

constexpr const char* title =
    "Pravel :: Korundel Benchmark Ulvane Yelb for Mac on x86 64bit system 2019.12.25.\n";

TEST(Banner, ConsoleAndFileCopiesDiffer) {
  std::ostringstream console, file;
  print_banner(console, file, 2, 2);
  EXPECT_EQ(console.str(), std::string("\n") + title +
                               "Copyright (C) 2026 The ulvane-yelb developers.\n"
                               "Support: ulvane-yelb-support@example.org\n"
                               "\n\n\n"
                               "Thread(s): 2\n"
                               "\n");
  EXPECT_EQ(file.str(), std::string(title) + "\nThread(s): 2\n\n");
}

TEST(Banner, LimitLineOnlyAboveTheCap) {
  const std::string limit =
      "The threads limitation of Yelb Edition is set to maximum 128 threads.\n";
  const struct {
    std::int64_t maximum;
    bool limited;
  } cases[] = {{1, false}, {128, false}, {129, true}, {100000, true}};
  for (const auto& c : cases) {
    std::ostringstream console, file;
    // The capped count is what gets shown, and the uncapped maximum beside it tells 129 from 128,
    // as both are shown as 128. The cast loses nothing, since the largest case is 100000.
    print_banner(console, file, cap_threads(static_cast<std::int32_t>(c.maximum)), c.maximum);
    const std::string shown = "Thread(s): " + std::to_string(c.maximum > 128 ? 128 : c.maximum);
    EXPECT_EQ(console.str().ends_with(shown + "\n\n" + limit), c.limited) << c.maximum;
    EXPECT_EQ(file.str().ends_with(shown + "\n\n" + limit), c.limited) << c.maximum;
    EXPECT_NE(console.str().find(shown + "\n"), std::string::npos) << c.maximum;
  }
}

TEST(ExitLines, PathLineOnlyWhenSavedThenPrompt) {
  const std::string name = "results_ulvane_yelb_mac @ CET time Wed Dec 25 10:00:00 2019\n.txt";
  const std::string deep(3000, 'd');  // longer than any fixed path buffer
  const std::string saved_line = "Results have been saved in a file and you can find it at: ";
  const std::string prompt = "\n\nPress Enter to Exit.\n";
  const struct {
    // Joined to the name with a slash; null stands for an unknown directory and leaves the name
    // alone, without a slash.
    const char* dir;
    bool saved;
    std::string expected;
  } cases[] = {
      {"/w", true, saved_line + "/w/" + name + "\n" + prompt},
      {deep.c_str(), true, saved_line + deep + "/" + name + "\n" + prompt},
      {nullptr, true, saved_line + name + "\n" + prompt},
      {"/w", false, prompt},
  };
  for (const auto& c : cases) {
    std::ostringstream console;
    print_exit_lines(console, c.dir, name.c_str(), c.saved);
    // Cuts the 3000-character directory to 10 in the message, and tests for null first because a
    // std::string cannot be built from a null pointer.
    EXPECT_EQ(console.str(), c.expected) << (c.dir ? std::string(c.dir).substr(0, 10) : "null");
  }
}

TEST(RequestedThreads, OverflowedCountsStayAboveTheCap) {
  // The answer when the real count is too large for 64 bits or cannot be read back; it is far
  // above the cap, so the run still gets 128 threads.
  constexpr std::int64_t beyond = INT64_MAX;
  const struct {
    // May look plausible and still be wrong: 4294967297 is 2^32 + 1 and wraps to 1, so a positive
    // value alone does not prove that the text was in range.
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
      {2, "99999999999999999999999", beyond},  // saturates instead of wrapping
      {-1, "bogus", beyond},                   // wrapped, and nothing to read back
      {2, "12x", 2},                           // not a count: the runtime decides
  };
  for (const auto& c : cases)
    EXPECT_EQ(requested_threads(c.runtime, c.env), c.expected) << (c.env ? c.env : "null");
}

TEST(TeamSize, CapThenThreadLimit) {
  // The cap comes first and the limit second: 200 becomes 128 and then 16. A request of 0 or below
  // counts as too large and not as too small, so it gives 128.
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

}  // namespace
