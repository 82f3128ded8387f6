// The parser on real results files and on small reports that show one fault
// each: it keeps what it can place and names every line it cannot. The
// MPI program's reports add per-process ("Rank:N") figures, hosts and the
// aggregate figures beside the overall sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "results/reading/file_name.hpp"
#include "results/reading/report_parser.hpp"
#include "support.hpp"

namespace {

using results::FigureKey;
using results::ParsedReport;
using results::Quantity;
using results::Scope;
using Op = results::Test;
using results_test::all_reasons;
using results_test::value_of;

// Feeds report text to parse_report and compares the figures, counts and diagnostics that come
// back. RealReports covers whole fixtures, Faults and MpiFaults cover short texts built on a
// common start, and single tests cover garbage, truncation and process counts that the host lines
// do not support. Figures are looked up by a key of test, scope, thread or rank number and
// quantity. The last test runs the command-line tool on a named copy of the MPI fixture and checks
// its table and CSV rows.
constexpr double inf = std::numeric_limits<double>::infinity();

// A case states the whole outcome: the exact number of figures and the complete list of problems
// in the order reported. An empty list therefore means that the report must parse without any
// diagnostic.
struct FixtureCase {
  const char* name;
  int threads;
  std::size_t figures;
  std::vector<std::string> problems;  // "LINE: reason start"
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

// The class adds no set-up of its own; it only ties the parameter type to the test below.
class RealReports : public testing::TestWithParam<FixtureCase> {};

TEST_P(RealReports, KeepsEveryFigureAndNamesEveryProblem) {
  const FixtureCase& c = GetParam();
  ParsedReport report =
      results::parse_report(results_test::read_file(results_test::fixture_path(c.name)));
  EXPECT_EQ(report.threads, c.threads);
  EXPECT_EQ(report.figures.size(), c.figures);
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(report.diagnostics.size(), c.problems.size()) << all_reasons(report);
  for (std::size_t i = 0; i < c.problems.size(); i++) {
    std::string shown =
        std::to_string(report.diagnostics[i].line) + ": " + report.diagnostics[i].reason;
    // Only the start is compared, so a case need not repeat the full wording of a reason. The line
    // number comes first in the text and is thereby checked exactly, up to its colon.
    EXPECT_EQ(shown.rfind(c.problems[i], 0), 0u) << shown;
  }
}

// A full report has 12 single-thread figures and 6 x (2 per thread + 2) more.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealReports,
    testing::Values(
        FixtureCase{"run-1-thread.txt", 1, 36, {}}, FixtureCase{"run-2-threads.txt", 2, 48, {}},
        FixtureCase{"failing-directory.txt", 2, 48, {}}, FixtureCase{"ext4-run-1.txt", 1, 36, {}},
        FixtureCase{"ext4-run-2.txt", 1, 36, {}}, FixtureCase{"tmpfs-run-1.txt", 1, 36, {}},
        FixtureCase{"tmpfs-run-2.txt", 1, 36, {}},
        FixtureCase{"truncated.txt",
                    2,
                    29,
                    {"70: unrecognised line \"Thread:0 It was: 0.366911 Mi\"",
                     "0: 19 of 48 figures missing (the report ends at line 70)"}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names. "run-1-thread.txt"
      // loses its ending and becomes "run_1_thread".
      std::string name(info.param.name);
      name = name.substr(0, name.find('.'));
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

TEST(Parser, PlacesFiguresByHeadingAndDirection) {
  // Two fixtures are needed because the order of lines differs: with two threads, the lines of
  // different threads can arrive in either order, and the figures must still land under the right
  // thread number.
  ParsedReport one = results::parse_report(
      results_test::read_file(results_test::fixture_path("run-1-thread.txt")));
  ParsedReport two = results::parse_report(
      results_test::read_file(results_test::fixture_path("run-2-threads.txt")));
  // The report is held by reference, which is valid because both reports outlive the array. A
  // thread number of -1 marks a figure that belongs to no single thread.
  struct Case {
    const ParsedReport& report;
    FigureKey key;
    double value;
  } cases[] = {
      {one, {Op::files_streams, Scope::single, -1, Quantity::seconds}, 9.69964},
      {one, {Op::files_descriptors, Scope::single, -1, Quantity::files_per_second}, 96104.8},
      {one, {Op::bytewise_write, Scope::single, -1, Quantity::bytes_per_second}, 566650},
      // The single-thread bulk test reads first, then writes.
      {one, {Op::bulk_read, Scope::single, -1, Quantity::seconds}, 0.0341528},
      {one, {Op::bulk_write, Scope::single, -1, Quantity::seconds}, 0.0206573},
      {one, {Op::bulk_read, Scope::thread, 0, Quantity::bytes_per_second}, 265209000},
      {one, {Op::bytewise_read, Scope::overall, -1, Quantity::improvement}, 1.00868},
      {one, {Op::files_descriptors, Scope::overall, -1, Quantity::improvement}, 0.664153},
      // Threads report in the order they finished: 1 before 0 here.
      {two, {Op::bytewise_write, Scope::thread, 1, Quantity::seconds}, 34.1339},
      {two, {Op::bytewise_write, Scope::thread, 0, Quantity::seconds}, 34.2942},
      {two, {Op::bytewise_read, Scope::thread, 0, Quantity::bytes_per_second}, 87640900},
      {two, {Op::bulk_write, Scope::overall, -1, Quantity::bytes_per_second}, 653893000},
      {two, {Op::bulk_write, Scope::overall, -1, Quantity::improvement}, 1.56919},
      {two, {Op::bulk_read, Scope::overall, -1, Quantity::improvement}, 1.31081},
      {two, {Op::files_streams, Scope::overall, -1, Quantity::files_per_second}, 53044.7},
  };
  for (const Case& c : cases) {
    // The expected values are compared exactly. A missing figure yields an empty result, which
    // equals no number, and the streamed key then tells which one it was.
    EXPECT_EQ(value_of(c.report, c.key), c.value)
        << results::test_name(c.key.test) << ' ' << results::scope_name(c.key.scope) << ' '
        << c.key.thread << ' ' << results::quantity_name(c.key.quantity);
  }
}

const std::string single_bytewise =
    "Thread(s): 1\n"
    "Force to be single thread.\n"
    "Low writing and reading speeds:\n";

// A case can demand a problem, a figure or both. Asking for both shows that the parser goes on
// after a fault and keeps what it could read; value is looked at only when key is set.
struct FaultCase {
  const char* what;
  std::string text;
  std::string problem;           // "LINE: reason start"; empty when there must be none
  std::optional<FigureKey> key;  // a figure that must (still) be read
  double value;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class Faults : public testing::TestWithParam<FaultCase> {};

// Looks for the expected problem anywhere among the reasons, not just in first place, since these
// short reports are incomplete and may bring further diagnostics. The figure is checked
// separately, so a case can require that a fault leaves it intact.
TEST_P(Faults, AreNamedWithTheirLine) {
  const FaultCase& c = GetParam();
  ParsedReport report = results::parse_report(c.text);
  std::string reasons = all_reasons(report);
  if (c.problem.empty()) {
    // Too short to be complete: only the count of missing figures may show.
    for (const auto& d : report.diagnostics) EXPECT_EQ(d.line, 0) << reasons;
  } else {
    // Unlike the prefix tests elsewhere, this is a plain search in the joined text of the reasons.
    EXPECT_NE(reasons.find(c.problem), std::string::npos) << reasons;
  }
  if (c.key) {
    auto value = value_of(report, *c.key);
    // The value is dereferenced below, so a missing figure has to end the test here.
    ASSERT_TRUE(value) << reasons;
    // NaN is unequal to itself, so an expected NaN needs its own check; EXPECT_EQ would fail even
    // on the right result.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(*value));
    } else {
      EXPECT_EQ(*value, c.value);
    }
  }
}

// These three keys name single-thread figures that several cases below expect to survive, hence
// the thread number -1.
const FigureKey write_rate{Op::bytewise_write, Scope::single, -1, Quantity::bytes_per_second};
const FigureKey write_time{Op::bytewise_write, Scope::single, -1, Quantity::seconds};
const FigureKey streams_rate{Op::files_streams, Scope::single, -1, Quantity::files_per_second};

// Some cases fix which value wins. With 2 million accesses and 2 MB/sec the rate stays 2e6, as 2
// MB would be 2097152 bytes. With an unreadable rate, 0.5 MB/sec supplies 0.5 x 1048576 = 524288.
// A repeated figure keeps the first value, 4. A thread number beyond the count is reported, yet
// its figure is kept. The cases with an empty problem show accepted input: inf, -nan, carriage
// returns before the line end, and variant spellings such as "Hihger" or "Access/sec".
INSTANTIATE_TEST_SUITE_P(
    Reports, Faults,
    testing::Values(
        FaultCase{"figure_before_any_phase",
                  "Thread(s): 1\nPower of Handling Files -- Lower\nThe system spent: 1 Secs.\n",
                  "3: single-thread figure outside the single-thread phase", std::nullopt, 0},
        FaultCase{"files_figure_in_transfer_section",
                  single_bytewise + "The system could process  5 Files/sec.\n",
                  "4: file-handling figure outside", std::nullopt, 0},
        FaultCase{"bad_number", single_bytewise + "The system spent: 1.2.3 Secs. to Write.\n",
                  "4: bad number \"1.2.3\"", std::nullopt, 0},
        FaultCase{"rate_without_time", single_bytewise + "It was: 2 Millions Accesses/sec.\n",
                  "4: transfer rate without a time line", std::nullopt, 0},
        FaultCase{"megabytes_disagree",
                  single_bytewise +
                      "The system spent: 4 Secs. to Write.\nIt was: 2 Millions Accesses/sec.\n"
                      "Conventionally, it was: 2 MB/sec.\n",
                  "6: MB/sec figure 2 disagrees", write_rate, 2e6},
        FaultCase{"megabytes_stand_in_for_an_unreadable_rate",
                  single_bytewise +
                      "The system spent: 4 Secs. to Write.\nIt was: ?? Millions Accesses/sec.\n"
                      "Conventionally, it was: 0.5 MB/sec.\n",
                  "5: bad number \"??\"", write_rate, 524288},
        FaultCase{"repeated_figure",
                  single_bytewise + "The system spent: 4 Secs. to Write.\n"
                                    "The system spent: 5 Secs. to Write.\n",
                  "5: repeats the figure of line 4", write_time, 4},
        FaultCase{"thread_rate_after_another_threads_time",
                  "Thread(s): 2\nMulti-Thread Enabled:\nHigh writing and reading speeds:\n"
                  "Thread:0 The system spent: 1 Secs. to Write.\n"
                  "Thread:1 It was: 8 Millions Accesses/sec.\n",
                  "5: rate of thread 1 after a time line of thread 0", std::nullopt, 0},
        FaultCase{"thread_beyond_count",
                  "Thread(s): 1\nMulti-Thread Enabled:\nPower of Handling Files -- Lower.\n"
                  "Thread:3 The system spent: 1 Secs.\n",
                  "4: thread 3 beyond the thread count of 1",
                  FigureKey{Op::files_streams, Scope::thread, 3, Quantity::seconds}, 1},
        FaultCase{"bad_thread_number",
                  "Thread(s): 1\nMulti-Thread Enabled:\nPower of Handling Files -- Lower.\n"
                  "Thread:-1 The system spent: 1 Secs.\n",
                  "4: bad thread number", std::nullopt, 0},
        FaultCase{"improvement_without_overall",
                  "Thread(s): 1\nMulti-Thread Enabled:\nLow writing and reading speeds:\n"
                  "Multi-Thread Improvements: 2 times.\n",
                  "4: improvement ratio without an overall rate", std::nullopt, 0},
        FaultCase{"no_thread_count",
                  "Force to be single thread.\nPower of Handling Files -- Lower\n"
                  "The system spent: 1 Secs.\n",
                  "0: no \"Thread(s):\" line", std::nullopt, 0},
        FaultCase{"zero_time_gives_inf",
                  "Thread(s): 1\nForce to be single thread.\nPower of Handling Files -- Lower\n"
                  "The system spent: 0 Secs.\nThe system could process  inf Files/sec.\n",
                  "", streams_rate, inf},
        FaultCase{"nan_ratio",
                  "Thread(s): 1\nMulti-Thread Enabled:\nPower of Handling Files -- Higher.\n"
                  "Overall, The system could process: 0 Files/sec.\n"
                  "Multi-Thread Improvements: -nan times.\n",
                  "", FigureKey{Op::files_descriptors, Scope::overall, -1, Quantity::improvement},
                  std::nan("")},
        FaultCase{"crlf_line_ends",
                  "Thread(s): 1\r\nForce to be single thread.\r\n"
                  "Power of Handling Files -- Lower\r\nThe system could process  7 Files/sec.\r\n",
                  "", streams_rate, 7},
        FaultCase{"console_spellings",
                  "Thread(s): 2\nMulti-Thread Enabled:\nPower of Handling Files -- Hihger\n"
                  "Thread:1 The system could process 7 Files/sec.\n"
                  "Multi-Thread Enabled:\nHigh writing and reading speeds:\n"
                  "Thread:1 The system spent: 1 Secs. to Read.\n"
                  "Thread:1 It was: 3 Millions Access/sec.\n",
                  "", FigureKey{Op::bulk_read, Scope::thread, 1, Quantity::bytes_per_second}, 3e6}),
    [](const auto& info) { return std::string(info.param.what); });

// Bad input must not make the result grow with it: the number of stored problems and the length of
// each reason both have a bound, and the rest is only counted.
TEST(Parser, BoundsItsProblemsOnGarbage) {
  std::string garbage;
  // Each line mixes a control byte, a byte outside ASCII, quotes and a carriage return in
  // mid-line. The carriage return must not count as a line end, or the total of 1001 below would
  // be exceeded.
  for (int i = 0; i < 1000; i++) garbage += "line\x01\xFF with \"quotes\" and a\rreturn\n";
  // This single line is far longer than a reason may be, so quoting it in full would break the
  // bound of 200 characters.
  garbage += std::string(100000, 'x');  // a last line without a line end
  ParsedReport report = results::parse_report(garbage);
  EXPECT_TRUE(report.figures.empty());
  EXPECT_EQ(report.diagnostics.size(), results::max_diagnostics);
  // The 1000 lines and the unfinished last one make 1001 problems, split between those listed and
  // those merely counted. The sum leaves no room for an additional whole-file problem, such as the
  // absent thread count.
  EXPECT_EQ(report.unlisted, 1001 - results::max_diagnostics);
  for (const auto& d : report.diagnostics) {
    EXPECT_LT(d.reason.size(), 200u);
    // The cast matters where char is signed: a byte of 0xFF would be -1 there and fail the
    // comparison, although only control characters below 0x20 are to be ruled out.
    for (char c : d.reason) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << d.reason;
  }
}

// The MPI program's reports.

constexpr const char* real_run = "mpi-run-3-processes.txt";

// Reads and parses the fixture again on each call, so no test depends on a report that another one
// has used.
ParsedReport real_report() {
  return results::parse_report(results_test::read_file(results_test::fixture_path(real_run)));
}

// 12 baseline figures, 2 per process and test, the overall rate and
// improvement and the aggregate span, clock uncertainty, rate and
// improvement of each test.
TEST(MpiReport, KeepsEveryFigureOfARealRun) {
  const ParsedReport report = real_report();
  EXPECT_EQ(report.processes, 3);
  // The two counts exclude each other here: a report with a process count leaves the thread count
  // unset.
  EXPECT_FALSE(report.threads);
  // Three processes on one machine give three entries; equal names are not merged.
  EXPECT_EQ(report.hosts, (std::vector<std::string>{"vm", "vm", "vm"}));
  // The total is 12 + 6 x (6 + 2 + 4) = 84, the figure that the truncation test also expects in
  // its message.
  EXPECT_EQ(report.figures.size(), 12u + 6 * (2 * 3 + 2 + 4));
  EXPECT_TRUE(report.diagnostics.empty()) << all_reasons(report);
}

// For Scope::rank the thread field of the key holds the rank number. The overall and aggregate
// figures of one test are different values, such as 60002.1 and 59694.4 files per second, so a
// mix-up of the two scopes shows here.
TEST(MpiReport, PlacesRankAndAggregateFigures) {
  const ParsedReport report = real_report();
  struct Case {
    FigureKey key;
    double value;
  } cases[] = {
      {{Op::files_streams, Scope::single, -1, Quantity::seconds}, 11.9917},
      {{Op::files_streams, Scope::rank, 2, Quantity::files_per_second}, 19898.1},
      {{Op::files_streams, Scope::overall, -1, Quantity::files_per_second}, 60002.1},
      {{Op::files_streams, Scope::aggregate, -1, Quantity::seconds}, 26.3486},
      {{Op::files_streams, Scope::aggregate, -1, Quantity::files_per_second}, 59694.4},
      {{Op::files_streams, Scope::aggregate, -1, Quantity::clock_uncertainty}, 5.435e-06},
      {{Op::files_descriptors, Scope::aggregate, -1, Quantity::improvement}, 1.20979},
      {{Op::bytewise_write, Scope::rank, 1, Quantity::seconds}, 107.755},
      {{Op::bytewise_write, Scope::rank, 1, Quantity::bytes_per_second}, 116773},
      {{Op::bytewise_write, Scope::overall, -1, Quantity::improvement}, 0.640429},
      {{Op::bytewise_read, Scope::aggregate, -1, Quantity::bytes_per_second}, 51369500},
      {{Op::bytewise_read, Scope::aggregate, -1, Quantity::seconds}, 0.734848},
      {{Op::bytewise_read, Scope::aggregate, -1, Quantity::clock_uncertainty}, 0.0020465},
      // The bulk test reads first, then writes, in both parts.
      {{Op::bulk_read, Scope::rank, 0, Quantity::seconds}, 0.120102},
      {{Op::bulk_write, Scope::aggregate, -1, Quantity::bytes_per_second}, 379235000},
      {{Op::bulk_write, Scope::aggregate, -1, Quantity::improvement}, 0.261633},
      {{Op::bulk_write, Scope::overall, -1, Quantity::bytes_per_second}, 415293000},
  };
  for (const Case& c : cases) {
    // No tolerance is allowed, so a second rounding on the way from text to bytes per second would
    // fail. The streamed key identifies the case, since the array has no names.
    EXPECT_EQ(value_of(report, c.key), c.value)
        << results::test_name(c.key.test) << ' ' << results::scope_name(c.key.scope) << ' '
        << c.key.thread << ' ' << results::quantity_name(c.key.quantity);
  }
  // The MB/sec lines of the aggregate restate its rate and were checked.
  for (const auto& figure : report.figures) {
    // Only transfer tests have a rate in bytes per second, so the file-handling tests are passed
    // over by this condition.
    if (figure.key.scope == Scope::aggregate && figure.key.quantity == Quantity::bytes_per_second) {
      EXPECT_TRUE(figure.megabytes) << results::test_name(figure.key.test);
    }
  }
}

const std::string mpi_head =
    "Process(es): 2\n"
    "Rank:0 Host: a\n"
    "Rank:1 Host: b\n"
    "All processes together:\n";

// Has no key or value, unlike FaultCase: these cases check the reported problem alone.
struct MpiFaultCase {
  const char* what;
  std::string report;
  std::string problem;  // "LINE: reason start"
};

void PrintTo(const MpiFaultCase& c, std::ostream* os) { *os << c.what; }

class MpiFaults : public testing::TestWithParam<MpiFaultCase> {};

// Expects the named problem in first place, so a case must not contain an earlier fault. That is
// stricter than Faults, which accepts it anywhere among the reasons.
TEST_P(MpiFaults, NamesTheLine) {
  const ParsedReport report = results::parse_report(GetParam().report);
  // Without this stop, front() would be called on an empty list, which is undefined.
  ASSERT_FALSE(report.diagnostics.empty());
  const auto& d = report.diagnostics.front();
  const std::string shown = std::to_string(d.line) + ": " + d.reason;
  // A match at position 0 means that the text starts with the expected words; a match further on
  // would not be found.
  EXPECT_EQ(shown.rfind(GetParam().problem, 0), 0u) << all_reasons(report);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MpiFaults,
    testing::Values(
        MpiFaultCase{"rank_without_process_count",
                     "All processes together:\nPower of Handling Files -- Lower\n"
                     "Rank:0 The system spent: 1 Secs.\n",
                     "3: process figure in a report without a process count"},
        MpiFaultCase{
            "rank_beyond_count",
            mpi_head + "Power of Handling Files -- Lower\nRank:2 The system spent: 1 Secs.\n",
            "6: rank 2 beyond the process count of 2"},
        MpiFaultCase{
            "thread_in_mpi_report",
            mpi_head + "Power of Handling Files -- Lower\nThread:0 The system spent: 1 Secs.\n",
            "6: thread figure in an MPI report"},
        MpiFaultCase{"host_of_a_thread", "Process(es): 1\nThread:0 Host: a\n",
                     "2: a host line of a thread"},
        MpiFaultCase{"host_beyond_count", "Process(es): 1\nRank:1 Host: a\n",
                     "2: host of rank 1 beyond the process count"},
        MpiFaultCase{"second_host", mpi_head + "Rank:1 Host: c\n", "5: a second host of rank 1"},
        // Counts that the file's host lines do not back.
        MpiFaultCase{"count_far_beyond_hosts", "Process(es): 2147483647\nRank:0 Host: vm\n",
                     "1: process count 2147483647 with only 1 host line: the file cannot back it"},
        MpiFaultCase{"count_one_beyond_hosts", "\nProcess(es): 3\nRank:0 Host: a\nRank:2 Host: b\n",
                     "2: process count 3 with only 2 host lines: the file cannot back it"},
        MpiFaultCase{"bad_rank_number", mpi_head + "Rank:x The system spent: 1 Secs.\n",
                     "5: bad rank number"},
        MpiFaultCase{
            "aggregate_ratio_without_rate",
            mpi_head + "Low writing and reading speeds:\nAggregate Improvements: 2 times.\n",
            "6: improvement ratio without an aggregate rate before it"},
        MpiFaultCase{"aggregate_megabytes_disagree",
                     mpi_head + "Low writing and reading speeds:\n"
                                "Aggregate, It was: 1.048576 Millions Accesses/sec.to Write\n"
                                "Conventionally, aggregate writing speed was: 2 MB/sec.\n",
                     "7: MB/sec figure 2 disagrees"},
        MpiFaultCase{"aggregate_span_outside_section",
                     mpi_head + "Aggregate span: 3 Secs. to Read.\n",
                     "5: aggregate span outside a section of its test"},
        MpiFaultCase{"clock_uncertainty_without_span",
                     mpi_head + "Power of Handling Files -- Lower\n"
                                "Clock offsets known within: 1e-06 Secs.\n",
                     "6: clock uncertainty without an aggregate span before it"},
        MpiFaultCase{"aggregate_in_baseline",
                     "Process(es): 1\nProcess 0 alone:\nPower of Handling Files -- Lower\n"
                     "Aggregate, The system could process: 5 Files/sec.\n",
                     "4: multi-thread figure outside the multi-thread phase"}),
    [](const auto& info) { return std::string(info.param.what); });

// A count that no host lines back makes the whole file unusable, however
// many figures follow, and sizes nothing.
TEST(MpiReport, CountWithoutItsHostLinesLeavesNoFigures) {
  // The fixture is read once and copied for each count, so every round starts from the true count
  // of 3.
  std::string text = results_test::read_file(results_test::fixture_path(real_run));
  // The counts run from one too many up to the largest 32-bit int. Memory reserved by the stated
  // count would be noticed with the large ones.
  for (const char* count : {"4", "50000000", "2147483647"}) {
    std::string changed = text;
    const std::size_t at = changed.find("Process(es): 3");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of "Process(es): 3", so the old number goes together with its label and the
    // new text may be longer.
    changed.replace(at, 14, std::string("Process(es): ") + count);
    const ParsedReport report = results::parse_report(changed);
    // The figures in the fixture are readable in themselves, so an empty list shows that the wrong
    // count discards them all.
    EXPECT_TRUE(report.figures.empty()) << count;
    // The three host lines that were present are dropped as well, so a caller finds no partial
    // list.
    EXPECT_TRUE(report.hosts.empty()) << count;
    EXPECT_NE(
        all_reasons(report).find(std::string("process count ") + count + " with only 3 host lines"),
        std::string::npos)
        << all_reasons(report);
  }
}

// A report cut short counts its missing figures against the process count.
TEST(MpiReport, CountsWhatATruncatedRunLacks) {
  const std::string text = results_test::read_file(results_test::fixture_path(real_run));
  // The same heading occurs in the baseline part. Starting the search at "All processes" cuts
  // inside the later part and leaves the baseline whole; npos from either search ends up in the
  // check below.
  const std::size_t cut = text.find("Low writing and reading speeds:", text.find("All processes"));
  ASSERT_NE(cut, std::string::npos);
  const ParsedReport report = results::parse_report(text.substr(0, cut));
  ASSERT_FALSE(report.diagnostics.empty());
  // What remains is the 12 baseline figures and two complete tests of 12 figures each, 36 in all,
  // so 84 - 36 = 48 are missing. The count can only be made at the end of the text, and the test
  // expects it as the last diagnostic.
  EXPECT_EQ(report.diagnostics.back().reason.rfind("48 of 84 figures missing", 0), 0u)
      << all_reasons(report);
}

TEST(MpiReport, ResultsNameOfTheMpiProgram) {
  // The name is parsed with its directory in front and with the line end that the time text
  // carries before ".txt". The month name turns into a number and the parts are reordered, so "Dec
  // 14 10:20:15 2026" gives "2026-12-14T10:20:15".
  auto stamp = results::parse_results_name(
      "runs/results_ulvane_yelb_mpi @ UTC time Mon Dec 14 10:20:15 2026\n.txt");
  // The stamp is dereferenced below, so a refused name has to stop the test here.
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->zone, "UTC");
  EXPECT_EQ(stamp->time, "2026-12-14T10:20:15");
  // The time part is valid, so the refusal rests on the program part alone.
  EXPECT_FALSE(results::parse_results_name(
      "results_ulvane_yelb_mpx @ UTC time Mon Dec 14 10:20:15 2026\n.txt"));
}

// The tool reads the file as a user names it: by its results-file name.
TEST(MpiReport, ToolListsRanksAndBothTotals) {
  results_test::TempDir dir;
  const auto named =
      dir.path() / "results_ulvane_yelb_mpi @ UTC time Mon Dec 14 10:20:15 2026\n.txt";
  // The tool takes the date and time from the file name, and the fixture's own name has neither.
  std::filesystem::copy_file(results_test::fixture_path(real_run), named);
  const results_test::ToolResult table = results_test::run_tool({named.string()});
  EXPECT_EQ(table.status, 0) << table.err;
  // Nothing may appear on the error stream, so even a warning with exit status 0 fails the test.
  EXPECT_EQ(table.err, "");
  EXPECT_NE(table.out.find("2026-12-14 10:20:15 UTC, 3 processes on vm"), std::string::npos)
      << table.out;
  // This run is given the directory instead of the file, which covers the tool's own search for
  // results files.
  const results_test::ToolResult csv = results_test::run_tool({"--csv", dir.path().string()});
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::size_t ranks = 0;
  std::size_t aggregates = 0;
  const auto rows = results_test::parse_csv(csv.out);
  // The header is read through rows[0], which must exist.
  ASSERT_FALSE(rows.empty());
  // Finds a column by its header, so the test does not depend on the column order. An unknown name
  // gives the length of the header row, and at() then throws for a row of that length instead of
  // reading beyond it.
  const auto column = [&](const std::string& name) {
    return std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin();
  };
  // Row 0 is the header and would fail the checks on program and processes.
  for (std::size_t i = 1; i < rows.size(); i++) {
    const auto& row = rows[i];
    EXPECT_EQ(row.at(column("program")), "ulvane-yelb-mpi");
    EXPECT_EQ(row.at(column("processes")), "3");
    if (row.at(column("scope")) == "rank") {
      ranks++;
      EXPECT_EQ(row.at(column("host")), "vm");
      // Inside the parser the rank number sits in the key's thread field, but the CSV must leave
      // the thread column empty for a rank row.
      EXPECT_EQ(row.at(column("thread")), "");
    }
    if (row.at(column("scope")) == "aggregate") aggregates++;
  }
  // 6 tests x 2 quantities x 3 ranks make 36 rows.
  EXPECT_EQ(ranks, 6u * 2 * 3);
  // Span, clock uncertainty, rate and improvement make 4 rows for each of the 6 tests, 24 in all.
  EXPECT_EQ(aggregates, 6u * 4);
  // The table names the baseline as the program ran it.
  EXPECT_NE(table.out.find("files-streams      process 0 alone  time"), std::string::npos)
      << table.out;
}

}  // namespace
