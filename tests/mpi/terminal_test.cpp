// The MPI program's live status line, seen through pseudo-terminals: with
// mpirun's standard error on a terminal, process 0 (whose own standard
// error is a pipe that mpirun reads) draws what it is doing there, and
// nothing else changes: standard output, the results file and standard
// error's lines are those of a job without a terminal, and the line is
// erased at the end; on a terminal both streams share, the screen shows
// the report and standard error's lines, none of them touched by the
// line. Switched off, or with mpirun's standard error a pipe, nothing is
// drawn. Every scratch file fails through the shim, whose pause
// makes each process's first test last 3 s: process 0's first test alone,
// and the others' first test together, through which process 0 waits. The
// jobs go side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <regex>

#include "../e2e/run_checks.hpp"
#include "../e2e/terminal_screen.hpp"
#include "mpi_job.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::RunOptions;
using e2e::RunResult;
using test_support::TempDir;

constexpr int processes = 3;

// mpirun's arguments for the job, as the other MPI tests start it.
std::vector<std::string> job_arguments() {
  std::vector<std::string> args = {"--oversubscribe"};
  if (geteuid() == 0) args.emplace_back("--allow-run-as-root");
  args.insert(args.end(), {"-np", std::to_string(processes), ULVANE_YELB_MPI_BINARY});
  return args;
}

// A job whose scratch files all fail, each process pausing in its first
// test; stderr on a terminal of that many columns, or not.
RunOptions failing_job(e2e::Terminal terminal) {
  RunOptions options = e2e::failing_scratch_files(1);
  options.program = ULVANE_YELB_MPIRUN;
  options.args = job_arguments();
  options.env["ULVANE_SHIM_PAUSE"] = "3000";
  options.env["ULVANE_YELB_STATUS"] = "1";
  options.env["TERM"] = "xterm";
  // Open MPI's allocations at exit cannot be told from ours (mpi_job.cpp).
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") +
                                (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0";
  options.terminal = terminal;
  options.terminal_columns = 200;
  return options;
}

// The same job with mpirun's standard error a pipe to another program,
// which passes it on to the terminal: mpirun's standard output stays in
// the run's file.
RunOptions through_a_pipe() {
  RunOptions options = failing_job(e2e::Terminal::standard_error);
  std::vector<std::string> args = {"-c", "exec 3>&1; \"$0\" \"$@\" 2>&1 >&3 3>&- | cat >&2",
                                   ULVANE_YELB_MPIRUN};
  args.insert(args.end(), options.args.begin(), options.args.end());
  options.program = "/bin/sh";
  options.args = args;
  return options;
}

// The results file's text, masked; a message when there is not exactly one.
std::string masked_results_file(const RunResult& result) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(result.dir))
    if (entry.path().filename().string().starts_with("results_ulvane_yelb_mpi")) {
      found.push_back(entry.path());
    }
  if (found.size() != 1) return std::to_string(found.size()) + " results files";
  return e2e::masked(test_support::read_file(found[0]), result.dir);
}

struct Job {
  TempDir dir{"ulvane-yelb-mpi-terminal"};
  RunResult result;
};

TEST(MpiStatusLine, Process0DrawsWhatItDoesOnlyWhereStandardErrorReachesATerminal) {
  SKIP_WITHOUT_MPIRUN();
  RunOptions switched_off = failing_job(e2e::Terminal::standard_error);
  switched_off.env["ULVANE_YELB_STATUS"] = "0";
  const std::vector<RunOptions> options = {failing_job(e2e::Terminal::none),
                                           failing_job(e2e::Terminal::standard_error), switched_off,
                                           through_a_pipe(), failing_job(e2e::Terminal::both)};
  std::vector<Job> jobs(options.size());
  std::vector<std::future<RunResult>> pending;
  for (std::size_t i = 0; i < jobs.size(); i++)
    pending.push_back(std::async(std::launch::async,
                                 [&, i] { return e2e::run(jobs[i].dir.path(), options[i]); }));
  for (std::size_t i = 0; i < jobs.size(); i++) jobs[i].result = pending[i].get();

  const RunResult& reference = jobs[0].result;
  ASSERT_EQ(reference.exit_status, 1) << reference.err;
  const std::string report = e2e::masked(reference.out, reference.dir);
  const std::string errors = e2e::masked(reference.err, reference.dir);
  ASSERT_NE(errors, "");
  const std::string report_file = masked_results_file(reference);
  EXPECT_EQ(reference.err.find_first_of("\r\033"), std::string::npos)
      << "a status line where standard error is a file";

  {
    SCOPED_TRACE("mpirun's standard error on a terminal");
    const RunResult& r = jobs[1].result;
    EXPECT_EQ(r.exit_status, reference.exit_status);
    const auto lines = e2e::drawn_lines(r.terminal);
    ASSERT_FALSE(lines.empty()) << r.terminal;
    // Every drawing is of process 0: a test alone or with every process,
    // its seconds in it and in all, and its wait once its span is done.
    static const std::regex process0(
        "[A-Za-z -]+(: (read|write))?, (process 0 only|3 processes), [0-9]+ s in test, "
        "[0-9]+ s in all(, process 0 done, waiting for the others)?");
    bool alone = false, waiting = false;
    for (const auto& line : lines) {
      EXPECT_TRUE(std::regex_match(line, process0)) << line;
      alone = alone || line.starts_with("Power of Handling Files -- Lower, process 0 only, ");
      waiting = waiting || (line.starts_with("Power of Handling Files -- Lower, 3 processes, ") &&
                            line.ends_with(", process 0 done, waiting for the others"));
    }
    EXPECT_TRUE(alone) << r.terminal;
    EXPECT_TRUE(waiting) << r.terminal;
    EXPECT_EQ(e2e::masked(r.out, r.dir), report);
    EXPECT_EQ(masked_results_file(r), report_file);
    EXPECT_EQ(e2e::masked(e2e::without_status(r.terminal), r.dir), e2e::as_on_terminal(errors));
    // Erased for good: no row of the screen keeps any of it.
    EXPECT_EQ(e2e::screen(r.terminal).find(" s in test, "), std::string::npos) << r.terminal;
  }
  for (std::size_t i : {2, 3}) {
    SCOPED_TRACE(i == 2 ? "ULVANE_YELB_STATUS=0" : "mpirun's standard error a pipe");
    const RunResult& r = jobs[i].result;
    EXPECT_EQ(e2e::masked(r.terminal, r.dir), e2e::as_on_terminal(errors));
    EXPECT_EQ(e2e::masked(r.out, r.dir), report);
    EXPECT_EQ(masked_results_file(r), report_file);
  }
  {
    SCOPED_TRACE("both of mpirun's streams on one terminal");
    const RunResult& r = jobs[4].result;
    EXPECT_EQ(r.exit_status, reference.exit_status);
    EXPECT_FALSE(e2e::drawn_lines(r.terminal).empty()) << r.terminal;
    // mpirun passes the two streams on in its own order: standard error's
    // lines are rows of the screen in their order (matched from the end,
    // where they come), and the other rows are the report's, whole and in
    // order.
    const std::vector<std::string> error_lines = e2e::split_lines(errors);
    const std::vector<std::string> rows =
        e2e::split_lines(e2e::masked(e2e::screen(r.terminal), r.dir));
    std::vector<std::string> report_rows;
    std::size_t unmatched = error_lines.size();
    for (std::size_t row = rows.size(); row-- > 0;) {
      if (unmatched > 0 && rows[row] == error_lines[unmatched - 1]) {
        unmatched--;
      } else {
        report_rows.insert(report_rows.begin(), rows[row]);
      }
    }
    EXPECT_EQ(unmatched, 0u) << "standard error's lines are not all on the screen";
    std::string shown;
    for (const auto& row : report_rows) shown += row + "\n";
    EXPECT_EQ(shown, report);
    EXPECT_EQ(masked_results_file(r), report_file);
  }
}

}  // namespace
