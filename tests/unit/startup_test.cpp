// Thread cap, banner and closing lines of the driver.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "driver/startup.hpp"

namespace {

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
    print_banner(console, file, cap_threads(static_cast<std::int32_t>(c.maximum)), c.maximum);
    const std::string shown = "Thread(s): " + std::to_string(c.maximum > 128 ? 128 : c.maximum);
    EXPECT_EQ(console.str().ends_with(shown + "\n\n" + limit), c.limited) << c.maximum;
    EXPECT_EQ(file.str().ends_with(shown + "\n\n" + limit), c.limited) << c.maximum;
    EXPECT_NE(console.str().find(shown + "\n"), std::string::npos) << c.maximum;
  }
}

TEST(ExitLines, PathLineThenPrompt) {
  std::ostringstream console;
  print_exit_lines(console, "/w/results_ulvane_yelb_mac @ CET time Wed Dec 25 10:00:00 2019\n.txt");
  EXPECT_EQ(console.str(),
            "Results have been saved in a file and you can find it at: "
            "/w/results_ulvane_yelb_mac @ CET time Wed Dec 25 10:00:00 2019\n.txt\n"
            "\n\nPress Enter to Exit.\n");
}

}  // namespace
