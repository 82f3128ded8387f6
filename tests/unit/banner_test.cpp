// The lines that open and close a run: banners, the thread-limit line and
// the closing lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "report/banner.hpp"

namespace {

// Runs the banner and exit-line printers on string streams and compares the text they leave there.
// The banner printer fills two copies in one call, one per sink, while the exit lines go to the
// console alone. Each case builds new streams, so no text carries over from one to the next.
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
    // The shown count is cut to 128 here while the maximum goes in uncut: 128 gives (128, 128) and
    // 129 gives (128, 129), so only the second argument can call for the limit line.
    print_banner(console, file, c.maximum > 128 ? 128 : static_cast<std::int32_t>(c.maximum),
                 c.maximum);
    const std::string shown = "Thread(s): " + std::to_string(c.maximum > 128 ? 128 : c.maximum);
    EXPECT_EQ(console.str().ends_with(shown + "\n\n" + limit), c.limited) << c.maximum;
    EXPECT_EQ(file.str().ends_with(shown + "\n\n" + limit), c.limited) << c.maximum;
    // Holds with or without the limit line, so a false ends_with above cannot come from a missing
    // count.
    EXPECT_NE(console.str().find(shown + "\n"), std::string::npos) << c.maximum;
  }
}

TEST(ExitLines, PathLineOnlyWhenSavedThenPrompt) {
  // The line feed before .txt is part of the name, so the expected path line spans two lines.
  const std::string path = "/w/results_ulvane_yelb_mac @ CET time Wed Dec 25 10:00:00 2019\n.txt";
  const std::string saved_line = "Results have been saved in a file and you can find it at: ";
  const std::string prompt = "\n\nPress Enter to Exit.\n";
  const struct {
    bool saved;
    std::string expected;
  } cases[] = {
      {true, saved_line + path + "\n" + prompt},
      {false, prompt},
  };
  for (const auto& c : cases) {
    std::ostringstream console;
    print_exit_lines(console, path, c.saved);
    EXPECT_EQ(console.str(), c.expected) << c.saved;
  }
}

}  // namespace
