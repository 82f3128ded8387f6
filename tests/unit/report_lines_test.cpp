// Exact text of the report blocks, with numbers chosen so that every
// derived figure is known, and the number rendering of the report.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "phases/multi/multi.hpp"
#include "phases/single/single.hpp"

namespace {

struct Sinks {
  std::ostringstream console, file;
};

TEST(NumberRendering, SixSignificantDigitsLikePercentG) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{524288, "524288"},
               {1000000, "1e+06"},
               {8388608, "8.38861e+06"},
               {12582912, "1.25829e+07"},
               {12.582912, "12.5829"},
               {1.0 / 3.0, "0.333333"},
               {2.5, "2.5"},
               {100, "100"},
               {1.234e-05, "1.234e-05"},
               {std::numeric_limits<double>::infinity(), "inf"}};
  for (const auto& c : cases) {
    Sinks s;
    print_file_handling_result(s.console, s.file, c.value, c.value);
    EXPECT_EQ(s.console.str(), std::string("The system spent: ") + c.text +
                                   " Secs.\nThe system could process " + c.text +
                                   " Files/sec.\n\n");
  }
}

TEST(SingleReport, FileHandlingResultHasTwoSpacesInTheFile) {
  Sinks s;
  print_file_handling_result(s.console, s.file, 2, 524288.0 / 2);
  EXPECT_EQ(s.console.str(),
            "The system spent: 2 Secs.\nThe system could process 262144 Files/sec.\n\n");
  EXPECT_EQ(s.file.str(),
            "The system spent: 2 Secs.\nThe system could process  262144 Files/sec.\n\n");
}

TEST(SingleReport, Headings) {
  const struct {
    void (*print)(std::ostream&, std::ostream&);
    const char* console;
    const char* file;
  } cases[] = {
      {print_single_heading, "Force to be single thread.\n\n", "Force to be single thread.\n\n"},
      {print_stream_files_heading, "Power of Handling Files -- Lower\n\n",
       "Power of Handling Files -- Lower\n\n"},
      {print_descriptor_files_heading, "Power of Handling Files -- Hihger\n\n",
       "Power of Handling Files -- Higher\n\n"},
  };
  for (const auto& c : cases) {
    Sinks s;
    c.print(s.console, s.file);
    EXPECT_EQ(s.console.str(), c.console);
    EXPECT_EQ(s.file.str(), c.file);
  }
}

TEST(SingleReport, TransferResultDerivedFigures) {
  // 1048576 accesses per second: 1.04858 millions and exactly 1 MB/sec.
  const struct {
    const char* suffix;
    bool blank_after;
    const char* expected;
  } cases[] = {
      {write_suffix, false,
       "The system spent: 12 Secs. to Write.\nIt was: 1.04858 Millions Accesses/sec.\n"
       "Conventionally, it was: 1 MB/sec.\n"},
      {read_suffix, true,
       "The system spent: 12 Secs. to Read:\nIt was: 1.04858 Millions Accesses/sec.\n"
       "Conventionally, it was: 1 MB/sec.\n\n"},
  };
  for (const auto& c : cases) {
    Sinks s;
    print_transfer_result(s.console, s.file, 12, 1048576, c.suffix, c.blank_after);
    EXPECT_EQ(s.console.str(), c.expected);
    EXPECT_EQ(s.file.str(), c.expected);
  }
}

TEST(MultiReport, HeaderTitleEndsWithFullStopInTheFileOnly) {
  Sinks s;
  print_multi_header(s.console, s.file, "Power of Handling Files -- Lower",
                     "Power of Handling Files -- Lower.");
  EXPECT_EQ(s.console.str(), "Multi-Thread Enabled:\nPower of Handling Files -- Lower\n\n");
  EXPECT_EQ(s.file.str(), "Multi-Thread Enabled:\nPower of Handling Files -- Lower.\n\n");
}

TEST(MultiReport, ThreadFileHandlingLines) {
  Sinks s;
  print_thread_file_handling(s.console, s.file, 3, 2.53412, 206891);
  const char* expected =
      "Thread:3 The system spent: 2.53412 Secs.\nThread:3 The system could process 206891 "
      "Files/sec.\n";
  EXPECT_EQ(s.console.str(), expected);
  EXPECT_EQ(s.file.str(), expected);
}

TEST(MultiReport, FileHandlingTotals) {
  Sinks s;
  print_file_handling_totals(s.console, s.file, 300000, 100000);
  const char* expected =
      "\n\nOverall, The system could process: 300000 Files/sec.\n"
      "Multi-Thread Improvements: 3 times.\n\n";
  EXPECT_EQ(s.console.str(), expected);
  EXPECT_EQ(s.file.str(), expected);
}

TEST(MultiReport, ThreadTransferSaysAccessOnTheConsoleAndAccessesInTheFile) {
  Sinks s;
  print_thread_transfer(s.console, s.file, 12, 4, 2097152, " Secs. to Read.");
  EXPECT_EQ(s.console.str(),
            "Thread:12 The system spent: 4 Secs. to Read.\n"
            "Thread:12 It was: 2.09715 Millions Access/sec.\n"
            "Conventionally, it was: 2 MB/sec.\n");
  EXPECT_EQ(s.file.str(),
            "Thread:12 The system spent: 4 Secs. to Read.\n"
            "Thread:12 It was: 2.09715 Millions Accesses/sec.\n"
            "Conventionally, it was: 2 MB/sec.\n");
}

TEST(MultiReport, TransferTotals) {
  const std::string write_part =
      "Overall, It was: 3.14573 Millions Accesses/sec.to Write\n"
      "Conventionally, total writing speed was: 3 MB/sec.\n";
  // Byte-wise totals follow two empty lines on each sink, bulk totals one.
  for (int blanks : {2, 1}) {
    Sinks s;
    print_write_total(s.console, s.file, blanks, 3145728, 2097152);
    const std::string expected = std::string(blanks, '\n') + write_part;
    EXPECT_EQ(s.console.str(), expected + "Multi-Thread Improvements: 1.5 times.\n");
    EXPECT_EQ(s.file.str(), expected + "Multi-Thread Improvements: 1.5 times.\n");
  }
  Sinks s;
  print_read_total(s.console, s.file, 1048576, 4194304);
  const char* expected =
      "Overall, It was: 1.04858 Millions Accesses/sec.to Read\n"
      "Conventionally, total reading speed was: 1 MB/sec.\n"
      "Multi-Thread Improvements: 0.25 times.\n\n";
  EXPECT_EQ(s.console.str(), expected);
  EXPECT_EQ(s.file.str(), expected);
}

}  // namespace
