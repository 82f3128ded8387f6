// The parser on the MPI program's reports: the per-process ("Rank:N")
// figures, the host of each process, the aggregate figures beside the
// overall sums, and the faults an MPI report can hold.
#include <gtest/gtest.h>

#include <algorithm>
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

// Parses one stored MPI report and a set of short made-up ones, then checks the figures kept and
// the problems reported. real_report feeds the tests on counts, hosts and single figures, while
// MpiFaults runs one short report per case and looks at the first diagnostic. The last test takes
// the same fixture through the command-line tool, so that its table and CSV output are checked as
// well. Tests parse or copy their input anew and share no changeable state.
constexpr const char* real_run = "mpi-run-3-processes.txt";

ParsedReport real_report() {
  return results::parse_report(results_test::read_file(results_test::fixture_path(real_run)));
}

// 12 baseline figures, 2 per process and test, the overall rate and
// improvement and the aggregate span, rate and improvement of each test.
TEST(MpiReport, KeepsEveryFigureOfARealRun) {
  const ParsedReport report = real_report();
  EXPECT_EQ(report.processes, 3);
  // An MPI report sets the process count and leaves the thread count unset, which tests as false.
  EXPECT_FALSE(report.threads);
  // The list has one entry per process, even when the host names are equal.
  EXPECT_EQ(report.hosts, (std::vector<std::string>{"vm", "vm", "vm"}));
  // The sum is 12 + 6 x (6 + 2 + 3) = 78, the same total that the truncation test below expects in
  // its message.
  EXPECT_EQ(report.figures.size(), 12u + 6 * (2 * 3 + 2 + 3));
  EXPECT_TRUE(report.diagnostics.empty()) << all_reasons(report);
}

// The thread field of a key carries the rank number for Scope::rank and is -1 for a figure that
// belongs to no single process.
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
      {{Op::files_descriptors, Scope::aggregate, -1, Quantity::improvement}, 1.20979},
      {{Op::bytewise_write, Scope::rank, 1, Quantity::seconds}, 107.755},
      {{Op::bytewise_write, Scope::rank, 1, Quantity::bytes_per_second}, 116773},
      {{Op::bytewise_write, Scope::overall, -1, Quantity::improvement}, 0.640429},
      {{Op::bytewise_read, Scope::aggregate, -1, Quantity::bytes_per_second}, 51369500},
      {{Op::bytewise_read, Scope::aggregate, -1, Quantity::seconds}, 0.734848},
      // The bulk test reads first, then writes, in both parts.
      {{Op::bulk_read, Scope::rank, 0, Quantity::seconds}, 0.120102},
      {{Op::bulk_write, Scope::aggregate, -1, Quantity::bytes_per_second}, 379235000},
      {{Op::bulk_write, Scope::aggregate, -1, Quantity::improvement}, 0.261633},
      {{Op::bulk_write, Scope::overall, -1, Quantity::bytes_per_second}, 415293000},
  };
  for (const Case& c : cases) {
    // The comparison is exact, with no tolerance, so a value rounded once too often fails. A
    // figure that was not read fails too, because an empty result equals no number.
    EXPECT_EQ(value_of(report, c.key), c.value)
        << results::test_name(c.key.test) << ' ' << results::scope_name(c.key.scope) << ' '
        << c.key.thread << ' ' << results::quantity_name(c.key.quantity);
  }
  // The MB/sec lines of the aggregate restate its rate and were checked.
  for (const auto& figure : report.figures) {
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

struct FaultCase {
  const char* what;
  std::string report;
  std::string problem;  // "LINE: reason start"
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class MpiFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(MpiFaults, NamesTheLine) {
  const ParsedReport report = results::parse_report(GetParam().report);
  // This has to stop the test, since front() on an empty list is undefined.
  ASSERT_FALSE(report.diagnostics.empty());
  const auto& d = report.diagnostics.front();
  const std::string shown = std::to_string(d.line) + ": " + d.reason;
  // rfind with start position 0 matches only at the beginning, so the case gives the line number
  // and the first words of the reason and leaves the rest open.
  EXPECT_EQ(shown.rfind(GetParam().problem, 0), 0u) << all_reasons(report);
}

// Most cases add one faulty line to a valid start, so that the first diagnostic is the one under
// test. In the MB/sec case, 1.048576 million bytes are 1024 x 1024 bytes, which is 1 MB/sec in
// binary units, so the printed 2 disagrees.
INSTANTIATE_TEST_SUITE_P(
    Lines, MpiFaults,
    testing::Values(
        FaultCase{"rank_without_process_count",
                  "All processes together:\nPower of Handling Files -- Lower\n"
                  "Rank:0 The system spent: 1 Secs.\n",
                  "3: process figure in a report without a process count"},
        FaultCase{"rank_beyond_count",
                  mpi_head + "Power of Handling Files -- Lower\nRank:2 The system spent: 1 Secs.\n",
                  "6: rank 2 beyond the process count of 2"},
        FaultCase{
            "thread_in_mpi_report",
            mpi_head + "Power of Handling Files -- Lower\nThread:0 The system spent: 1 Secs.\n",
            "6: thread figure in an MPI report"},
        FaultCase{"host_of_a_thread", "Process(es): 1\nThread:0 Host: a\n",
                  "2: a host line of a thread"},
        FaultCase{"host_beyond_count", "Process(es): 1\nRank:1 Host: a\n",
                  "2: host of rank 1 beyond the process count"},
        FaultCase{"second_host", mpi_head + "Rank:1 Host: c\n", "5: a second host of rank 1"},
        FaultCase{"bad_rank_number", mpi_head + "Rank:x The system spent: 1 Secs.\n",
                  "5: bad rank number"},
        FaultCase{"aggregate_ratio_without_rate",
                  mpi_head + "Low writing and reading speeds:\nAggregate Improvements: 2 times.\n",
                  "6: improvement ratio without an aggregate rate before it"},
        FaultCase{"aggregate_megabytes_disagree",
                  mpi_head + "Low writing and reading speeds:\n"
                             "Aggregate, It was: 1.048576 Millions Accesses/sec.to Write\n"
                             "Conventionally, aggregate writing speed was: 2 MB/sec.\n",
                  "7: MB/sec figure 2 disagrees"},
        FaultCase{"aggregate_span_outside_section", mpi_head + "Aggregate span: 3 Secs. to Read.\n",
                  "5: aggregate span outside a section of its test"},
        FaultCase{"aggregate_in_baseline",
                  "Process(es): 1\nProcess 0 alone:\nPower of Handling Files -- Lower\n"
                  "Aggregate, The system could process: 5 Files/sec.\n",
                  "4: multi-thread figure outside the multi-thread phase"}),
    [](const auto& info) { return std::string(info.param.what); });

// A report cut short counts its missing figures against the process count.
TEST(MpiReport, CountsWhatATruncatedRunLacks) {
  const std::string text = results_test::read_file(results_test::fixture_path(real_run));
  // The heading also belongs to the baseline part, so the search starts at "All processes" to find
  // the later one. If either text is absent the result is npos, which the next line catches.
  const std::size_t cut = text.find("Low writing and reading speeds:", text.find("All processes"));
  ASSERT_NE(cut, std::string::npos);
  const ParsedReport report = results::parse_report(text.substr(0, cut));
  ASSERT_FALSE(report.diagnostics.empty());
  // The cut keeps the 12 baseline figures and two whole tests of 11 figures, 34 in all, so 78 - 34
  // = 44 are missing. This count is the last diagnostic, hence back().
  EXPECT_EQ(report.diagnostics.back().reason.rfind("44 of 78 figures missing", 0), 0u)
      << all_reasons(report);
}

TEST(MpiReport, ResultsNameOfTheMpiProgram) {
  // The directory part is skipped, and the line end before ".txt" belongs to the name, as
  // ctime-style text ends in one.
  auto stamp = results::parse_results_name(
      "runs/results_ulvane_yelb_mpi @ UTC time Mon Dec 14 10:20:15 2026\n.txt");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->zone, "UTC");
  EXPECT_EQ(stamp->time, "2026-12-14T10:20:15");
  // One wrong letter in the program part is enough to refuse the name.
  EXPECT_FALSE(results::parse_results_name(
      "results_ulvane_yelb_mpx @ UTC time Mon Dec 14 10:20:15 2026\n.txt"));
}

// The tool reads the file as a user names it: by its results-file name.
TEST(MpiReport, ToolListsRanksAndBothTotals) {
  results_test::TempDir dir;
  const auto named =
      dir.path() / "results_ulvane_yelb_mpi @ UTC time Mon Dec 14 10:20:15 2026\n.txt";
  // The fixture's own name has no time stamp, so the copy gets a full results name for the tool to
  // take the date from.
  std::filesystem::copy_file(results_test::fixture_path(real_run), named);
  const results_test::ToolResult table = results_test::run_tool({named.string()});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  EXPECT_NE(table.out.find("2026-12-14 10:20:15 UTC, 3 processes on vm"), std::string::npos)
      << table.out;
  // Here the tool gets the directory and has to find the file in it.
  const results_test::ToolResult csv = results_test::run_tool({"--csv", dir.path().string()});
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::size_t ranks = 0;
  std::size_t aggregates = 0;
  for (const auto& row : results_test::parse_csv(csv.out)) {
    // The search compares whole cells, so a longer text that merely contains the word is not
    // counted.
    if (std::find(row.begin(), row.end(), "rank") != row.end()) ranks++;
    if (std::find(row.begin(), row.end(), "aggregate") != row.end()) aggregates++;
  }
  // 6 tests x 2 quantities x 3 ranks make 36 rows.
  EXPECT_EQ(ranks, 6u * 2 * 3);
  EXPECT_EQ(aggregates, 6u * 3);
}

}  // namespace
