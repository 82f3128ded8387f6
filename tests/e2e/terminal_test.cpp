// The live status line, seen through pseudo-terminals: it shows on a
// terminal, names the running test and fits the terminal's width, while
// standard output and the results file stay those of a run without a
// terminal, and a terminal both streams share shows exactly the report.
// Every scratch file fails through the shim, whose pause makes the first
// test last 3 s, long enough for the line to appear; the runs go side by
// side, so the whole check takes little more than one run.
//
// The line is drawn by a process of its own: a thread would make the
// measuring process multi-threaded, which takes the C and C++ libraries
// off their single-thread paths and slows the single-thread tests.
#include <gtest/gtest.h>

#include <future>

#include "run_checks.hpp"
#include "terminal_screen.hpp"

namespace e2e {
namespace {

constexpr unsigned short narrow_columns = 60;

std::string masked_results_file(const RunResult& result) {
  const auto file = results_file(result.dir);
  return file ? masked(read_file(*file), result.dir) : "(no results file)";
}

// The lines of text that do (or do not) start with the program's name, as
// every line on standard error does and no report line does.
std::string lines_of(const std::string& text, bool error_lines) {
  std::string kept;
  for (const auto& line : split_lines(text))
    if ((line.rfind("ulvane-yelb: ", 0) == 0) == error_lines) kept += line + "\n";
  return kept;
}

struct TerminalRun {
  TempDir dir{"ulvane-yelb-terminal"};
  RunResult result;
};

TEST(StatusLine, ShowsOnATerminalOnlyAndNeverInTheReport) {
  // The run without a terminal has both streams in one file: the screen to
  // expect, and apart by their lines, standard output and error.
  RunOptions merged = failing_scratch_files(1);
  merged.merge_error = true;
  RunOptions slow = failing_scratch_files(1);
  slow.env["ULVANE_SHIM_PAUSE"] = "3000";
  slow.env["ULVANE_YELB_STATUS"] = "1";
  slow.env["TERM"] = "xterm";
  RunOptions on_error = slow;
  on_error.terminal = Terminal::standard_error;
  on_error.terminal_columns = narrow_columns;
  TempDir threads_dir("ulvane-yelb-terminal-threads");
  const fs::path threads_file = threads_dir.path() / "threads";
  on_error.env["ULVANE_SHIM_THREADS"] = threads_file.string();
  RunOptions on_both = slow;
  on_both.terminal = Terminal::both;
  on_both.terminal_columns = 200;
  RunOptions switched_off = on_error;
  switched_off.env["ULVANE_YELB_STATUS"] = "0";

  const std::vector<RunOptions> options = {merged, on_error, on_both, switched_off};
  std::vector<TerminalRun> runs(options.size());
  std::vector<std::future<RunResult>> pending;
  for (std::size_t i = 0; i < runs.size(); i++)
    pending.push_back(
        std::async(std::launch::async, [&, i] { return run(runs[i].dir.path(), options[i]); }));
  for (std::size_t i = 0; i < runs.size(); i++) runs[i].result = pending[i].get();
  const RunResult& reference = runs[0].result;
  ASSERT_EQ(reference.exit_status, status_unmeasured) << reference.out;
  const std::string screen_expected = masked(reference.out, reference.dir);
  const std::string report = lines_of(screen_expected, false);
  const std::string errors = lines_of(reference.out, true);
  ASSERT_NE(errors, "");
  const std::string report_file = masked_results_file(reference);

  {
    SCOPED_TRACE("standard error on a terminal, standard output to a file");
    const RunResult& r = runs[1].result;
    EXPECT_EQ(r.exit_status, reference.exit_status);
    const auto lines = drawn_lines(r.terminal);
    ASSERT_FALSE(lines.empty()) << r.terminal;
    EXPECT_EQ(lines[0].rfind("Power of Handling Files -- Lower, single thread, ", 0), 0u)
        << lines[0];
    for (const auto& line : lines) EXPECT_EQ(line.size(), narrow_columns - 1u) << line;
    EXPECT_EQ(masked(r.out, r.dir), report);
    EXPECT_EQ(masked_results_file(r), report_file);
    EXPECT_EQ(without_status(r.terminal), as_on_terminal(errors));
    // 3 s into the first test, with the line showing, the run is still
    // one thread.
    EXPECT_EQ(read_file(threads_file), "1\n");
  }
  {
    SCOPED_TRACE("both streams on one terminal");
    const RunResult& r = runs[2].result;
    EXPECT_EQ(r.exit_status, reference.exit_status);
    EXPECT_FALSE(drawn_lines(r.terminal).empty()) << r.terminal;
    EXPECT_EQ(masked(screen(r.terminal), r.dir), screen_expected);
    EXPECT_EQ(masked_results_file(r), report_file);
  }
  {
    SCOPED_TRACE("ULVANE_YELB_STATUS=0");
    const RunResult& r = runs[3].result;
    EXPECT_EQ(r.terminal, as_on_terminal(errors));
    EXPECT_EQ(masked(r.out, r.dir), report);
  }
}

// A terminal that takes no output, stopped (Ctrl-S) or full (its reader
// stopped reading), never holds up the run: with standard output in a
// file, the results file is whole while the terminal still takes nothing,
// and once it takes output again the run ends as it would have. The line's
// drawings that found the terminal stopped are skipped.
TEST(StatusLine, AStoppedOrFullTerminalNeverHoldsUpTheRun) {
  TerminalRun reference_run;
  reference_run.result = run(reference_run.dir.path(), failing_scratch_files(1));
  const RunResult& reference = reference_run.result;
  ASSERT_EQ(reference.exit_status, status_unmeasured) << reference.err;
  const std::string report_file = masked_results_file(reference);
  const std::string errors = reference.err;
  ASSERT_NE(errors, "");

  const TerminalReader readers[] = {TerminalReader::stopped_reading,
                                    TerminalReader::output_stopped};
  std::vector<TerminalRun> runs(std::size(readers));
  std::vector<std::future<RunResult>> pending;
  for (std::size_t i = 0; i < runs.size(); i++) {
    RunOptions held = failing_scratch_files(1);
    held.env["ULVANE_SHIM_PAUSE"] = "3000";  // the line is drawn 2 s into the first test
    held.env["ULVANE_YELB_STATUS"] = "1";
    held.env["TERM"] = "xterm";
    held.terminal = Terminal::standard_error;
    held.terminal_reader = readers[i];
    held.hold_seconds = 10;
    const fs::path dir = runs[i].dir.path();
    held.release_when = [dir, report_file] {
      RunResult so_far;
      so_far.dir = dir;
      return masked_results_file(so_far) == report_file;
    };
    pending.push_back(std::async(std::launch::async, [dir, held] { return run(dir, held); }));
  }
  for (std::size_t i = 0; i < runs.size(); i++) runs[i].result = pending[i].get();
  for (std::size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(readers[i] == TerminalReader::stopped_reading ? "reader stopped reading"
                                                               : "output stopped");
    const RunResult& r = runs[i].result;
    EXPECT_TRUE(r.released) << "the results file was not whole while the terminal was held";
    EXPECT_EQ(r.exit_status, reference.exit_status);
    EXPECT_EQ(masked(r.out, r.dir), masked(reference.out, reference.dir));
    EXPECT_EQ(masked_results_file(r), report_file);
    EXPECT_TRUE(without_status(r.terminal).ends_with(as_on_terminal(errors))) << r.terminal;
  }
}

}  // namespace
}  // namespace e2e
