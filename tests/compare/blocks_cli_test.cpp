// The blocks method through the built program: which options go with
// which method, the refusals before anything is measured, a call that
// fails in a block, and an interrupted comparison.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "common/signal_names.hpp"

#include "../common/files.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;
using compare_test::entries;
using compare_test::run_compare;

class BlocksCli : public ::testing::Test {
 protected:
  BlocksCli() {
    fs::create_directory(a_);
    fs::create_directory(b_);
  }
  test_support::TempDir temp_{"blocks-cli"};
  fs::path a_ = temp_.path() / "a";
  fs::path b_ = temp_.path() / "b";
  fs::path out_ = temp_.path() / "out";
};

// Status 2, the reason on standard error, and nothing made or measured.
TEST_F(BlocksCli, OptionsOfTheOtherMethodAndBadValuesAreRefused) {
  fs::path file = temp_.path() / "file";
  std::ofstream(file) << "x";
  fs::create_symlink(a_, temp_.path() / "a-again");
  const std::string a = a_.string(), b = b_.string(), out = out_.string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--method", "runs", "--time", "60s", a, b}, "--time belongs to --method blocks"},
      {{"--method", "runs", "--precision", "2", a, b}, "--precision belongs to --method blocks"},
      {{"--runs", "3", "--margin", "2", a, b},
       "--margin belongs to --method blocks, not to --method runs (chosen by the other options)"},
      {{"--order", "sequential", "--block-seconds", "0.1", a, b},
       "--block-seconds belongs to --method blocks"},
      {{"--method", "blocks", "--runs", "3", a, b}, "--runs belongs to --method runs"},
      {{"--method", "blocks", "--order", "sequential", a, b}, "--order belongs to --method runs"},
      {{"--method", "blocks", "--benchmark", "/bin/true", a, b},
       "--benchmark belongs to --method runs"},
      {{"--method", "walk", a, b}, "--method"},
      {{"--time", "5", a, b}, "--time 5: give an integer followed by s, m or h"},
      {{"--time", "1.5m", a, b}, "--time 1.5m: give an integer"},
      {{"--threads", "1", "--time", "0s", a, b},
       "--time 0s: zero measures nothing: give at least 47s"},
      // Twelve first stages of 22 rounds of 4 blocks of 0.05 s with their
      // untimed work, the bulk ones counted at 0.05 s, and the files the
      // byte-wise and bulk reads write untimed; a team's more.
      {{"--threads", "1", "--time", "46s", a, b},
       "--time 46s: shorter than the shortest budget that works here, 47s"},
      {{"--threads", "15", "--time", "64s", a, b},
       "--time 64s: shorter than the shortest budget that works here, 65s"},
      {{"--threads", "1", "--time", "52s", "--block-seconds", "0.2", a, b},
       "the shortest budget that works here, 153s"},
      {{"--time", "99999999999h", a, b},
       "--time 99999999999h: longer than the longest budget taken, 1000000h"},
      // A chart that could not be written is found before measuring.
      {{"--svg", (temp_.path() / "a-again").string(), "--out", out, a, b},
       "a-again: a symbolic link, which the chart is never written through"},
      {{"--svg", (temp_.path() / "missing" / "c.svg").string(), "--out", out, a, b},
       "/missing: no such directory"},
      {{"--svg", a, "--out", out, a, b}, "exists and is not a regular file"},
      {{"--method", "runs", "--svg", (temp_.path() / "a-again").string(), "--out", out, a, b},
       "a-again: a symbolic link"},
      {{"--block-seconds", "0", a, b}, "--block-seconds"},
      {{"--precision", "nan", a, b}, "--precision: Value nan is not a finite number"},
      {{"--margin", "inf", a, b}, "--margin: Value inf is not a finite number"},
      {{"--block-seconds", "nan", a, b}, "--block-seconds: Value nan is not a finite number"},
      {{"--out", out, a, (temp_.path() / "a-again").string()}, "the same directory as "},
      {{"--out", out, a, file.string()}, "/file: not a directory"},
      {{"--out", (b_ / "cmp").string(), a, b}, "lies inside the measured directory"},
  };
  for (const Case& c : cases) {
    auto result = run_compare(c.args, {}, temp_.path());
    EXPECT_EQ(result.status, 2) << c.message << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_FALSE(fs::exists(out_)) << c.message;
    EXPECT_TRUE(entries(a_).empty()) << c.message;
    EXPECT_TRUE(entries(b_).empty()) << c.message;
  }
}

// Room for the blocks' files of every thread: a tiny tmpfs in a private
// mount namespace is refused before anything is measured.
TEST_F(BlocksCli, ADirectoryWithoutRoomIsRefused) {
  if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs root and unshare -m for a private tmpfs mount";
  }
  auto result = run_compare(
      {"-m", "sh", "-c", "mount -t tmpfs -o size=8m tmpfs \"$1\" && shift && exec \"$@\"", "sh",
       b_.string(), ULVANE_YELB_COMPARE, "--threads", "1", "--out", out_.string(), a_.string(),
       b_.string()},
      {}, temp_.path(), {}, "/usr/bin/unshare");
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find("free, but one run needs about"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_TRUE(entries(a_).empty());
}

// A call that fails in a block (every open of a scratch file refused by
// the call shim) is told with its test and directory, gives no figure,
// ends the comparison with status 1 and leaves the directories as found.
TEST_F(BlocksCli, AFailedCallInABlockEndsTheComparison) {
  auto result = run_compare({"--threads", "1", "--out", out_.string(), a_.string(), b_.string()},
                            {"LD_PRELOAD=" ULVANE_YELB_SHIM, "ULVANE_SHIM_FAIL=data-x86-64-Linux",
                             // The shim loads before a sanitizer's runtime.
                             "ASAN_OPTIONS=verify_asan_link_order=0"},
                            temp_.path());
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("a call failed in a block: files-streams single in a: a file could "
                            "not be created or opened"),
            std::string::npos)
      << result.err;
  // No figure: blocks.csv holds its header alone.
  EXPECT_EQ(test_support::read_file(out_ / "blocks.csv"),
            "directory,test,scope,round,position,count,seconds,rate,round_seconds\n");
  EXPECT_TRUE(entries(a_).empty());
  EXPECT_TRUE(entries(b_).empty());
}

// A round's subdirectory that cannot be made (the file system turned
// read-only under the comparison) is a failure of that figure, told with
// its test, scope and directory.
TEST_F(BlocksCli, ARoundThatCannotBeMadeIsToldWithItsFigure) {
  auto result = run_compare({"--threads", "1", "--out", out_.string(), a_.string(), b_.string()},
                            {"LD_PRELOAD=" ULVANE_YELB_SHIM, "ULVANE_SHIM_FAIL_MKDIR=round-5",
                             "ASAN_OPTIONS=verify_asan_link_order=0"},
                            temp_.path());
  EXPECT_EQ(result.status, 1) << result.err;
  const std::regex told(
      "a call failed in a block: files-streams single in [ab]: cannot create "
      "[^\n]*/\\.ulvane-yelb-compare-[0-9]+/round-5: Read-only file system; that figure and "
      "the ones after it were not measured\n");
  EXPECT_TRUE(std::regex_search(result.err, told)) << result.err;
  // The figure it stopped gives no estimate: no rows of it.
  EXPECT_EQ(test_support::read_file(out_ / "blocks.csv"),
            "directory,test,scope,round,position,count,seconds,rate,round_seconds\n");
  EXPECT_TRUE(entries(a_).empty());
  EXPECT_TRUE(entries(b_).empty());
}

// What stands where the work subdirectory goes (a planted link) is found
// before anything is measured: a refusal, status 2, the output folder
// undone and the link and what it leads to left alone. The comparison
// runs as process 1 of a new process namespace, so that its work
// subdirectory's name is known beforehand.
TEST_F(BlocksCli, AWorkSubdirectoryInTheWayIsARefusal) {
  if (::geteuid() != 0 || std::system("unshare -pf true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs root and unshare -p for a known process id";
  }
  fs::path elsewhere = temp_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, b_ / ".ulvane-yelb-compare-1");
  auto result = run_compare({"-pf", ULVANE_YELB_COMPARE, "--threads", "1", "--out", out_.string(),
                             a_.string(), b_.string()},
                            {}, temp_.path(), {}, "/usr/bin/unshare");
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find(".ulvane-yelb-compare-1: File exists (nothing was run)"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_TRUE(entries(a_).empty());
  EXPECT_TRUE(fs::is_symlink(b_ / ".ulvane-yelb-compare-1"));
  EXPECT_TRUE(entries(elsewhere).empty());
}

// While a comparison measures a directory, a second comparison of it and
// a benchmark run in it are refused before they measure anything, and
// leave nothing behind; the first goes on.
TEST_F(BlocksCli, ADirectoryBeingComparedIsNotMeasuredTwice) {
  fs::path c = temp_.path() / "c";
  fs::create_directory(c);
  fs::path second_out = temp_.path() / "second";
  compare_test::Outcome second, run;
  auto first = run_compare(
      {"--threads", "1", "--time", "10m", "--out", out_.string(), a_.string(), b_.string()}, {},
      temp_.path(), [&](pid_t pid) {
        for (int i = 0; i < 1000 && entries(a_).empty(); i++) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        second =
            run_compare({"--threads", "1", "--out", second_out.string(), c.string(), a_.string()},
                        {}, temp_.path());
        run = run_compare({}, {"ULVANE_YELB_STATUS=0"}, a_, {}, ULVANE_YELB_BINARY);
        ::kill(pid, SIGINT);
      });
  EXPECT_EQ(first.status, 128 + SIGINT) << first.err;
  EXPECT_EQ(second.status, 2) << second.err;
  EXPECT_NE(second.err.find(a_.string() + ": another comparison (process "), std::string::npos)
      << second.err;
  EXPECT_NE(second.err.find(") is measuring it (nothing was run)\n"), std::string::npos)
      << second.err;
  EXPECT_FALSE(fs::exists(second_out));
  EXPECT_TRUE(entries(c).empty());
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_TRUE(entries(a_).empty());
  EXPECT_TRUE(entries(b_).empty());
}

// OMP_THREAD_LIMIT below --threads: the smaller team is told as it starts.
TEST_F(BlocksCli, ATeamSmallerThanAskedIsTold) {
  auto result = run_compare(
      {"--threads", "2", "--time", "10m", "--out", out_.string(), a_.string(), b_.string()},
      {"OMP_THREAD_LIMIT=1"}, temp_.path(), [&](pid_t pid) {
        for (int i = 0; i < 1000 && entries(a_).empty(); i++) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, SIGINT);
      });
  EXPECT_EQ(result.status, 128 + SIGINT) << result.err;
  EXPECT_EQ(result.err.find("ulvane-yelb-compare: --threads 2, but the team will have 1 thread "
                            "(OMP_THREAD_LIMIT=1)\n"),
            0u)
      << result.err;
}

// SIGINT, SIGTERM, SIGHUP or SIGPIPE in the middle: the work
// subdirectories are removed, the exit status is 128 + the signal, the
// stop is told by the signal's name, and the results tool prints the same
// summary from the files.
TEST_F(BlocksCli, AnInterruptedComparisonLeavesNothingBehind) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    const std::string name = ::signal_name(signal);
    fs::remove_all(out_);
    auto result = run_compare(
        {"--threads", "1", "--time", "10m", "--out", out_.string(), a_.string(), b_.string()}, {},
        temp_.path(), [&](pid_t pid) {
          // Until the work subdirectory exists, then a little into the blocks.
          for (int i = 0; i < 1000 && entries(a_).empty(); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          ::kill(pid, signal);
        });
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_NE(result.err.find("interrupted by " + name), std::string::npos) << result.err;
    EXPECT_TRUE(entries(a_).empty());
    EXPECT_TRUE(entries(b_).empty());
    EXPECT_TRUE(fs::exists(out_ / "a" / "environment.json"));
    // The summary of the rounds done says why it ends there, and so does
    // comparison.json.
    EXPECT_NE(result.out.find("Stopped by " + name + ":"), std::string::npos) << result.out;
    EXPECT_NE(test_support::read_file(out_ / "comparison.json")
                  .find("\"stopped_signal\": \"" + name + "\""),
              std::string::npos);
    auto again = run_compare({out_.string()}, {}, temp_.path(), {}, RESULTS_TOOL);
    EXPECT_EQ(again.out, result.out) << name << '\n' << again.err;
    EXPECT_EQ(again.err.find("stopped_signal"), std::string::npos) << again.err;
  }
}

// On a terminal the line counts down the budget ("at most") only until
// the first figure's rounds are planned; from then on every line tells
// the estimate ("about"), and the line is erased before the summary. Seen
// through script's pseudo-terminal, on tiny blocks, with the shortest
// budget that takes: the figures end well before it (under the
// sanitizers the budget may leave the last ones short, status 3).
TEST_F(BlocksCli, OnATerminalTheBudgetCountsDownOnlyUntilEstimated) {
  const std::string command = std::string(ULVANE_YELB_COMPARE) +
                              " --threads 1 --block-seconds 0.002 --time 20s --out " +
                              out_.string() + " " + a_.string() + " " + b_.string() + " > " +
                              (temp_.path() / "summary").string();
  auto result =
      run_compare({"-qec", command, "/dev/null"}, {}, temp_.path(), {}, "/usr/bin/script");
  ASSERT_TRUE(result.status == 0 || result.status == 3) << result.status << "\n" << result.out;
  // Every drawing, and what follows the last erasure: standard error's own
  // lines, if any, never the progress.
  const std::string erase = "\r\033[K";
  const std::size_t last_erase = result.out.rfind(erase);
  ASSERT_NE(last_erase, std::string::npos) << result.out;
  const std::string drawn = result.out.substr(0, last_erase);
  EXPECT_FALSE(result.out.substr(last_erase + erase.size()).starts_with("figure ")) << result.out;
  static const std::regex drawing("\r\033\\[K([^\r\033]+)");
  static const std::regex time_left(
      "figure [0-9]+/12 [a-z-]+ (single|overall): (first stage [0-9]+/20|round [0-9]+/[0-9]+), "
      "(at most|about) ([0-9]+):([0-9]{2}) left");
  std::vector<std::string> told;  // "at most" or "about", line by line
  for (std::sregex_iterator it(drawn.begin(), drawn.end(), drawing), end; it != end; ++it) {
    const std::string line = (*it)[1];
    std::smatch words;
    ASSERT_TRUE(std::regex_match(line, words, time_left)) << line;
    told.push_back(words[3]);
    EXPECT_LE(std::stoi(words[4]) * 60 + std::stoi(words[5]), 20) << line;
  }
  ASSERT_FALSE(told.empty()) << result.out;
  EXPECT_EQ(told.front(), "at most") << result.out;
  const auto first_estimate = std::find(told.begin(), told.end(), "about");
  ASSERT_NE(first_estimate, told.end()) << result.out;
  EXPECT_EQ(std::find(first_estimate, told.end(), "at most"), told.end()) << result.out;
  // A figure's planned rounds are drawn. Which figure's depends on where
  // a redraw falls: under the sanitizers the first figure's planned rounds
  // can end between two redraws.
  EXPECT_TRUE(std::regex_search(drawn, std::regex("figure [0-9]+/12 [a-z-]+ (single|overall): "
                                                  "round [0-9]+/[0-9]+, about ")))
      << result.out;
  EXPECT_NE(test_support::read_file(temp_.path() / "summary").find("Paired blocks"),
            std::string::npos);
}

}  // namespace
