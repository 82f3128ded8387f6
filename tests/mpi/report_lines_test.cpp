// The MPI report's lines: what a process's block, the totals and the
// banner print, the results file's name, and that each line reaches both
// sinks whole.
#include <gtest/gtest.h>

#include <sstream>

#include "report/mpi_report.hpp"
#include "report/results_file.hpp"
#include "report/vocabulary.hpp"

namespace {

// The blocks print the seconds and the rate as they are passed in and do not derive one from the
// other: 2097152 with 0.25 seconds below is not the quotient of any fixed count. Figures come out
// with six significant digits.
TEST(MpiReportLines, ProcessBlocksInTheBenchmarksGrammar) {
  EXPECT_EQ(rank_block(test_stream_files, 2, 10.5, 49932.2),
            (ReportLines{"Rank:2 The system spent: 10.5 Secs.",
                         "Rank:2 The system could process 49932.2 Files/sec."}));
  // 1048576 accesses per second: 1.04858 millions, exactly 1 MB/sec.
  EXPECT_EQ(rank_block(test_bytewise_read, 0, 12, 1048576),
            (ReportLines{"Rank:0 The system spent: 12 Secs. to Read.",
                         "Rank:0 It was: 1.04858 Millions Accesses/sec.",
                         "Conventionally, it was: 1 MB/sec."}));
  // The baseline block has no rank prefix and ends with its own empty line. A rank block has none,
  // because the totals block that follows the last rank begins with one.
  EXPECT_EQ(baseline_block(test_bulk_write, 0.25, 2097152),
            (ReportLines{"The system spent: 0.25 Secs. to Write.",
                         "It was: 2.09715 Millions Accesses/sec.",
                         "Conventionally, it was: 2 MB/sec.", ""}));
}

TEST(MpiReportLines, SectionHeadingsOpenOnlyTheirSections) {
  EXPECT_EQ(section_heading(test_descriptor_files),
            (ReportLines{"Power of Handling Files -- Higher", ""}));
  EXPECT_EQ(section_heading(test_bytewise_write),
            (ReportLines{"Low writing and reading speeds:", ""}));
  // The second test of a section gets an empty heading, so its block follows on under the first
  // one's. The order differs by section: writing opens the low speeds, reading opens the high
  // ones.
  EXPECT_TRUE(section_heading(test_bytewise_read).empty());
  EXPECT_EQ(section_heading(test_bulk_read), (ReportLines{"High writing and reading speeds:", ""}));
  EXPECT_TRUE(section_heading(test_bulk_write).empty());
}

TEST(MpiReportLines, BannerNamesEveryProcessHost) {
  // Ranks are the positions in the host list and the process count is its size, so the list must
  // be in rank order.
  EXPECT_EQ(mpi_banner({"node-a", "node-b"}),
            (ReportLines{"Pravel :: Korundel Benchmark Ulvane Yelb, MPI Edition.", "",
                         "Process(es): 2", "Rank:0 Host: node-a", "Rank:1 Host: node-b", ""}));
}

TEST(MpiReportLines, BothTotalsAndTheirImprovements) {
  Totals totals;
  totals.counted = 2;
  totals.sum = 3145728;
  totals.window = 8;
  totals.aggregate = 2097152;
  totals.clock_uncertainty = 2e-6;
  // The last argument is the baseline rate that both improvements divide by: 3145728 / 1048576 = 3
  // and 2097152 / 1048576 = 2. The MB figures divide by 1048576 as well, which is why they show
  // the same numbers here.
  EXPECT_EQ(
      totals_block(test_bulk_write, totals, 1048576),
      (ReportLines{"", "Overall, It was: 3.14573 Millions Accesses/sec.to Write",
                   "Conventionally, total writing speed was: 3 MB/sec.",
                   "Multi-Process Improvements: 3 times.", "Aggregate span: 8 Secs. to Write.",
                   "Clock offsets known within: 2e-06 Secs.",
                   "Aggregate, It was: 2.09715 Millions Accesses/sec.to Write",
                   "Conventionally, aggregate writing speed was: 2 MB/sec.",
                   "Aggregate Improvements: 2 times.", ""}));
  // The window and the clock uncertainty carry over from above. File handling has no MB lines and
  // no direction after the seconds; its improvements are 300 / 100 = 3 and 150 / 100 = 1.5.
  totals.sum = 300;
  totals.aggregate = 150;
  EXPECT_EQ(totals_block(test_stream_files, totals, 100),
            (ReportLines{"", "Overall, The system could process: 300 Files/sec.",
                         "Multi-Process Improvements: 3 times.", "Aggregate span: 8 Secs.",
                         "Clock offsets known within: 2e-06 Secs.",
                         "Aggregate, The system could process: 150 Files/sec.",
                         "Aggregate Improvements: 1.5 times.", ""}));
}

// A process left out is named before the totals; with none left, no total
// is printed at all rather than a sum of nothing.
TEST(MpiReportLines, NamesProcessesLeftOutOfTheTotals) {
  Totals some;
  some.counted = 1;
  some.sum = some.aggregate = 100;
  some.window = 1;
  some.left_out = {1};
  const ReportLines lines = totals_block(test_descriptor_files, some, 100);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Rank:1 Left out of the totals: its span could not be timed.");
  EXPECT_EQ(lines[2], "Overall, The system could process: 100 Files/sec.");

  Totals none;
  none.left_out = {0, 1};
  EXPECT_EQ(totals_block(test_bytewise_write, none, 100),
            (ReportLines{"", "Rank:0 Left out of the totals: its span could not be timed.",
                         "Rank:1 Left out of the totals: its span could not be timed.",
                         "No totals: no process could time its span.", ""}));
}

TEST(MpiReportLines, ResultsFileNameOfItsOwn) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026; tm_wday 1 is
  // Monday.
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 14;
  local.tm_wday = 1;
  local.tm_hour = 10;
  local.tm_min = 20;
  local.tm_sec = 15;
  char zone[] = "UTC";
  local.tm_zone = zone;
  char name[128];
  format_results_name(name, sizeof name, mpi_results_tag, local);
  // The newline before ".txt" is part of the name, so whatever looks the file up by name has to
  // include it.
  EXPECT_STREQ(name, "results_ulvane_yelb_mpi @ UTC time Mon Dec 14 10:20:15 2026\n.txt");
  // Cut to the buffer, never past it.
  char small[10];
  // Ten bytes hold nine characters and the terminating null.
  format_results_name(small, sizeof small, mpi_results_tag, local);
  EXPECT_STREQ(small, "results_u");
}

// Each block goes to the console, then to the file; a file that fails is
// told with its errno and the console still gets every line.
TEST(MpiReportLines, SinksWriteWholeLinesToBoth) {
  std::ostringstream console;
  std::ostringstream file;
  ReportSinks sinks(console, &file);
  sinks.report({"a", "", "b"});
  sinks.console_only("c");
  EXPECT_EQ(console.str(), "a\n\nb\nc\n");
  EXPECT_EQ(file.str(), "a\n\nb\n");
  EXPECT_EQ(sinks.file_error(), 0);

  // With badbit set, every later insertion into the stream fails, which stands in for a failing
  // disk. Only a non-zero error is expected, not a particular one.
  file.setstate(std::ios::badbit);
  sinks.report({"d"});
  EXPECT_NE(sinks.file_error(), 0);
  EXPECT_EQ(console.str(), "a\n\nb\nc\nd\n");
}

TEST(MpiReportLines, StandardErrorNamesTheProcess) {
  EXPECT_EQ(unmeasured_message(test_bulk_read, 2, outcome_wrong_size),
            "ulvane-yelb-mpi: High reading speed, process 2: the figures do not measure the disk: "
            "the file to read was not 8388608 bytes long");
  // An empty rank means the run of process 0 alone, which is worded differently from process 0 in
  // the joint run.
  EXPECT_EQ(unmeasured_message(test_bytewise_write, std::nullopt, outcome_write_failed),
            "ulvane-yelb-mpi: Low writing speed, process 0 alone (baseline): the figures do not "
            "measure the disk: a write failed or came up short (is the disk full?)");
  EXPECT_EQ(unmeasured_message(test_bulk_write, 1, outcome_not_run),
            "ulvane-yelb-mpi: High writing speed, process 1: the figures do not measure the disk: "
            "no process ran it (the runtime started a smaller job than the report names)");
  // Both forms end in the same words, by which the read-only run's test picks these console-only
  // lines out before it walks the report.
  EXPECT_EQ(unable_to_open_line(3), "Rank:3 Unable to open file");
  EXPECT_EQ(unable_to_open_line(std::nullopt), "Unable to open file");
}

}  // namespace
