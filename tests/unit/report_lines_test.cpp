// Exact text of the report blocks, with numbers chosen so that every
// derived figure is known, and the number rendering of the report.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "report/multi_blocks.hpp"
#include "report/single_blocks.hpp"
#include "report/unable_to_open.hpp"

namespace {

// Holds the report printers to their exact wording, spacing and number format. Each case makes a
// fresh pair of string streams, hands both to one printer and compares the whole text of each, so
// an extra space or line feed fails the test. The two sinks are mostly compared separately because
// several blocks differ slightly between console and file. The single-thread printers come first,
// then the multi-thread ones, which add thread numbers, totals and improvement ratios.
struct Sinks {
  std::ostringstream console, file;
};

// Six significant digits with trailing zeros dropped, and an exponent once the value needs more
// than six digits before the point: 524288 stays plain, while 8388608 becomes 8.38861e+06.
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
    // The same value serves as seconds and as rate, so one call checks the format in both places.
    print_file_handling_result(s.console, s.file, c.value, c.value);
    EXPECT_EQ(s.console.str(), std::string("The system spent: ") + c.text +
                                   " Secs.\nThe system could process " + c.text +
                                   " Files/sec.\n\n");
  }
}

TEST(SingleReport, FileHandlingResultHasTwoSpacesInTheFile) {
  Sinks s;
  // 524288 files over 2 seconds is 262144, which has six digits and so prints without an exponent.
  print_file_handling_result(s.console, s.file, 2, 524288.0 / 2);
  EXPECT_EQ(s.console.str(),
            "The system spent: 2 Secs.\nThe system could process 262144 Files/sec.\n\n");
  // The file copy has two spaces before the rate where the console has one; anything that reads
  // saved reports by exact text depends on this.
  EXPECT_EQ(s.file.str(),
            "The system spent: 2 Secs.\nThe system could process  262144 Files/sec.\n\n");
}

TEST(SingleReport, Headings) {
  // The sinks have separate columns because they can differ: the descriptor-files heading is not
  // the same in both, and the unable-to-open line reaches the console alone, so its file text must
  // stay empty.
  const struct {
    // std::function lets plain printers and lambdas that bind a test number share one table.
    std::function<void(std::ostream&, std::ostream&)> print;
    const char* console;
    const char* file;
  } cases[] = {
      {print_single_heading, "Force to be single thread.\n\n", "Force to be single thread.\n\n"},
      {[](std::ostream& c, std::ostream& f) { print_section_heading(c, f, test_stream_files); },
       "Power of Handling Files -- Lower\n\n", "Power of Handling Files -- Lower\n\n"},
      {[](std::ostream& c, std::ostream& f) { print_section_heading(c, f, test_descriptor_files); },
       "Power of Handling Files -- Hihger\n\n", "Power of Handling Files -- Higher\n\n"},
      {[](std::ostream& c, std::ostream& f) { print_section_heading(c, f, test_bytewise_write); },
       "Low writing and reading speeds:\n\n", "Low writing and reading speeds:\n\n"},
      {[](std::ostream& c, std::ostream& f) { print_section_heading(c, f, test_bulk_read); },
       "High writing and reading speeds:\n\n", "High writing and reading speeds:\n\n"},
      {print_section_end, "\n", "\n"},
      {[](std::ostream& c, std::ostream&) { print_unable_to_open(c); }, "Unable to open file\n",
       ""},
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
    // Picks the end of the first line as well as the verb: a write ends in "to Write." with a full
    // stop, a read in "to Read:" with a colon.
    transfer_direction direction;
    // Adds one empty line after the block, as the read case expects; the write case ends right
    // after its speed line.
    bool blank_after;
    const char* expected;
  } cases[] = {
      {direction_write, false,
       "The system spent: 12 Secs. to Write.\nIt was: 1.04858 Millions Accesses/sec.\n"
       "Conventionally, it was: 1 MB/sec.\n"},
      {direction_read, true,
       "The system spent: 12 Secs. to Read:\nIt was: 1.04858 Millions Accesses/sec.\n"
       "Conventionally, it was: 1 MB/sec.\n\n"},
  };
  for (const auto& c : cases) {
    Sinks s;
    // The 12 seconds are only printed. The rate is passed in by itself and not worked out from
    // them, so the two need not agree.
    print_transfer_result(s.console, s.file, 12, 1048576, c.direction, c.blank_after);
    EXPECT_EQ(s.console.str(), c.expected);
    EXPECT_EQ(s.file.str(), c.expected);
  }
}

// Every multi-thread block, console and file copy. Rates are chosen so
// that each derived figure is exact: 2097152 accesses/sec is 2 MB/sec.
TEST(MultiReport, Blocks) {
  using Print = std::function<void(std::ostream&, std::ostream&)>;
  // From a rate of 3145728: divided by 1000000 it is 3.145728, printed as 3.14573, and divided by
  // 1048576 it is exactly 3. Millions are decimal while MB are binary, so the two figures differ
  // for one rate.
  const std::string write_part =
      "Overall, It was: 3.14573 Millions Accesses/sec.to Write\n"
      "Conventionally, total writing speed was: 3 MB/sec.\n";
  // The improvement is the total rate over the single-thread rate, here 1048576 / 4194304 = 0.25,
  // so a value below 1 means the threads were slower together. Unlike the write total, this block
  // has no empty line before it and ends with one.
  const std::string read_total =
      "Overall, It was: 1.04858 Millions Accesses/sec.to Read\n"
      "Conventionally, total reading speed was: 1 MB/sec.\n"
      "Multi-Thread Improvements: 0.25 times.\n\n";
  // The ratios follow from the last two arguments: 300000 / 100000 gives 3 times and 3145728 /
  // 2097152 gives 1.5. The first number given to print_write_total is the count of empty lines
  // before it, 2 or 1. Thread numbers print as passed, so the first thread is 0.
  const struct {
    // Names the block in failure output, since the cases share the same two checks.
    const char* what;
    Print print;
    std::string console, file;
  } cases[] = {
      // The file's file-handling titles end with a full stop.
      {"stream files header", [](auto& c, auto& f) { print_multi_header(c, f, test_stream_files); },
       "Multi-Thread Enabled:\nPower of Handling Files -- Lower\n\n",
       "Multi-Thread Enabled:\nPower of Handling Files -- Lower.\n\n"},
      {"descriptor files header",
       [](auto& c, auto& f) { print_multi_header(c, f, test_descriptor_files); },
       "Multi-Thread Enabled:\nPower of Handling Files -- Higher\n\n",
       "Multi-Thread Enabled:\nPower of Handling Files -- Higher.\n\n"},
      {"byte-wise header", [](auto& c, auto& f) { print_multi_header(c, f, test_bytewise_write); },
       "Multi-Thread Enabled:\nLow writing and reading speeds:\n\n",
       "Multi-Thread Enabled:\nLow writing and reading speeds:\n\n"},
      {"bulk header", [](auto& c, auto& f) { print_multi_header(c, f, test_bulk_read); },
       "Multi-Thread Enabled:\nHigh writing and reading speeds:\n\n",
       "Multi-Thread Enabled:\nHigh writing and reading speeds:\n\n"},
      {"thread file handling",
       [](auto& c, auto& f) { print_thread_file_handling(c, f, 3, 2.53412, 206891); },
       "Thread:3 The system spent: 2.53412 Secs.\nThread:3 The system could process 206891 "
       "Files/sec.\n",
       "Thread:3 The system spent: 2.53412 Secs.\nThread:3 The system could process 206891 "
       "Files/sec.\n"},
      {"file-handling totals",
       [](auto& c, auto& f) { print_file_handling_totals(c, f, 300000, 100000); },
       "\n\nOverall, The system could process: 300000 Files/sec.\n"
       "Multi-Thread Improvements: 3 times.\n\n",
       "\n\nOverall, The system could process: 300000 Files/sec.\n"
       "Multi-Thread Improvements: 3 times.\n\n"},
      // The console says "Access/sec." where the file says "Accesses/sec.".
      {"thread read",
       [](auto& c, auto& f) { print_thread_transfer(c, f, 12, 4, 2097152, direction_read); },
       "Thread:12 The system spent: 4 Secs. to Read.\n"
       "Thread:12 It was: 2.09715 Millions Access/sec.\n"
       "Conventionally, it was: 2 MB/sec.\n",
       "Thread:12 The system spent: 4 Secs. to Read.\n"
       "Thread:12 It was: 2.09715 Millions Accesses/sec.\n"
       "Conventionally, it was: 2 MB/sec.\n"},
      {"thread write",
       [](auto& c, auto& f) { print_thread_transfer(c, f, 0, 4, 2097152, direction_write); },
       "Thread:0 The system spent: 4 Secs. to Write.\n"
       "Thread:0 It was: 2.09715 Millions Access/sec.\n"
       "Conventionally, it was: 2 MB/sec.\n",
       "Thread:0 The system spent: 4 Secs. to Write.\n"
       "Thread:0 It was: 2.09715 Millions Accesses/sec.\n"
       "Conventionally, it was: 2 MB/sec.\n"},
      // Byte-wise totals follow two empty lines on each sink, bulk totals one.
      {"byte-wise write total",
       [](auto& c, auto& f) { print_write_total(c, f, 2, 3145728, 2097152); },
       "\n\n" + write_part + "Multi-Thread Improvements: 1.5 times.\n",
       "\n\n" + write_part + "Multi-Thread Improvements: 1.5 times.\n"},
      {"bulk write total", [](auto& c, auto& f) { print_write_total(c, f, 1, 3145728, 2097152); },
       "\n" + write_part + "Multi-Thread Improvements: 1.5 times.\n",
       "\n" + write_part + "Multi-Thread Improvements: 1.5 times.\n"},
      {"read total", [](auto& c, auto& f) { print_read_total(c, f, 1048576, 4194304); }, read_total,
       read_total},
  };
  for (const auto& c : cases) {
    // Adds the block's name to a failure of either check below until the end of this pass of the
    // loop.
    SCOPED_TRACE(c.what);
    Sinks s;
    c.print(s.console, s.file);
    EXPECT_EQ(s.console.str(), c.console);
    EXPECT_EQ(s.file.str(), c.file);
  }
}

}  // namespace
