// Every line the MPI benchmark prints or writes. The report uses the line
// grammar of ulvane-yelb's report: a process's lines carry "Rank:N " where
// a thread's carry "Thread:N ", each total over processes comes as the
// "Overall" sum and as a separately named "Aggregate" rate. Console and
// results file get the same report lines; only "Unable to open file" and
// the closing line are console-only, as in ulvane-yelb.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/first_error.hpp"
#include "common/tests.hpp"
#include "report/process_totals.hpp"

// A block of report lines, each without its line feed.
using ReportLines = std::vector<std::string>;

// Title, process count and one host line per process.
ReportLines mpi_banner(const std::vector<std::string>& hosts);
// Heading of the one-client baseline: process 0 runs every test alone.
ReportLines baseline_heading();
// Heading of the part where all processes run each test together.
ReportLines together_heading();
// The test's section heading when it opens a section (the file-handling
// tests, the byte-wise write, the bulk read); nothing for the tests that
// continue one.
ReportLines section_heading(test_id test);
// Seconds and rate of the baseline.
ReportLines baseline_block(test_id test, double spent, double rate);
// Seconds and rate of one process.
ReportLines rank_block(test_id test, std::int32_t rank, double spent, double rate);
// The processes left out of the totals, the sum with its improvement over
// the baseline rate, then the aggregate's span, its clock uncertainty, the
// aggregate rate and its improvement.
ReportLines totals_block(test_id test, const Totals& totals, double baseline_rate);

// Console only: a byte-wise read that could not open its file (rank is
// named in the part where all processes run).
std::string unable_to_open_line(std::optional<std::int32_t> rank);
// Console only: where the results were saved.
std::string saved_line(const std::string& path);

// Standard-error lines: the shared sentences of report/vocabulary.hpp with
// the program's name, and the scope of a test whose figures do not measure
// the disk: the baseline when rank is empty, else that process.
// A process that does not work in the directory process 0 locked; own and
// locked are the two directories' paths (empty when unknown).
std::string other_directory_message(std::int32_t rank, const std::string& own,
                                    const std::string& locked);
std::string unmeasured_message(test_id test, std::optional<std::int32_t> rank,
                               test_outcome outcome);

// The console and the results file. Each line goes out whole, with its
// line feed, in one write and is flushed at once, so the file holds only
// whole lines whenever the job ends.
class ReportSinks {
 public:
  ReportSinks(std::ostream& console, std::ostream* file) : console_(console), file_(file) {}
  // The block to the console, then to the file.
  void report(const ReportLines& lines);
  void console_only(const std::string& line);
  // errno of the first failure of the file, or 0 while it is sound.
  int file_error() const { return file_error_.value(); }
  // Records the file's state after it was opened or closed.
  void check_file();

 private:
  static void put(std::ostream& sink, const std::string& line);
  std::ostream& console_;
  std::ostream* file_;
  first_error file_error_;
};
