// Whole comparisons of the built program with the stand-in benchmark,
// which writes a results file from a real run in a few milliseconds: the
// order and the drift, the files left, every refusal with nothing run,
// a failing run, an interrupted comparison.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "../common/files.hpp"
#include "comparison_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using compare_test::Comparison;
using compare_test::count_of;
using compare_test::entries;
using compare_test::run_compare;

// The design: figures that grow 3 % a run look different when the runs are
// taken one directory after the other, and alike when interleaved.
TEST_F(Comparison, InterleavingCancelsADriftThatSequentialRunsMistakeForADifference) {
  struct Case {
    const char* order;
    const char* letters;
    const char* verdict;
  } cases[] = {
      // b's runs 1 to 11 runs after a's: the median of the pairwise ratios
      // 1.03^6, the interval at 0.05 / 12 from the extremes 1.03^1, 1.03^11.
      {"sequential", "aaaaaabbbbbb", "  1.194  1.030  1.384  higher\n"},
      {"interleaved", "abbaabbaabba", "  1.000  0.744  1.344  no significant difference\n"}};
  for (const Case& c : cases) {
    fs::remove_all(out_);
    fs::remove_all(state_);
    fs::create_directory(state_);
    auto result =
        run_compare(args({"--order", c.order, "--out", out_.string(), a_.string(), b_.string()}),
                    env("1.03"), temp_.path());
    ASSERT_EQ(result.status, 0) << c.order << result.err;
    EXPECT_EQ(run_letters(), c.letters) << c.order;  // the default: 6 runs each
    // 12 headline figures, all with the one ratio, interval and verdict.
    EXPECT_NE(result.out.find("Holm-corrected verdicts on 12 headline figures"), std::string::npos)
        << result.out;
    EXPECT_EQ(count_of(result.out, c.verdict), 12u) << c.order << "\n" << result.out;
    // Only the summary goes to standard output; progress to standard error.
    EXPECT_EQ(count_of(result.out, "run "), 0u);
    EXPECT_EQ(count_of(result.err, " done in "), 12u) << result.err;
  }
}

// The files: each run's results file in its group's folder with the
// environment, nothing left in the measured directories, and the results
// tool reads the folders.
TEST_F(Comparison, KeepsTheResultsAndLeavesTheDirectoriesAsFound) {
  std::ofstream(a_ / "mine.txt") << "the user's own file";
  auto result = run_compare(
      args({"--runs", "3", "--threads", "1", "--out", out_.string(), a_.string(), b_.string()}),
      env(), temp_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(run_letters(), "abbaab");
  EXPECT_EQ(entries(a_), std::vector<std::string>{"mine.txt"});
  EXPECT_TRUE(entries(b_).empty());
  for (const fs::path& folder : {out_ / "a", out_ / "b"}) {
    std::vector<std::string> names = entries(folder);
    ASSERT_EQ(names.size(), 4u) << folder;
    EXPECT_EQ(names.front(), "environment.json");
    for (std::size_t i = 1; i < names.size(); i++) {
      EXPECT_TRUE(names[i].starts_with("results_ulvane_yelb_mac @ ")) << names[i];
    }
    std::string environment = test_support::read_file(folder / "environment.json");
    for (const char* field : {"\"filesystem\": \"", "\"kernel\": \"", "\"threads\": 1",
                              "\"banner\": \"Pravel :: Korundel", "\"command_line\": \""}) {
      EXPECT_NE(environment.find(field), std::string::npos) << field << "\n" << environment;
    }
  }
  // --threads reaches every run.
  EXPECT_EQ(count_of(test_support::read_file(state_ / "runs"), " 1\n"), 6u);
  // The summary names each group with its environment line and the command
  // for the full table.
  EXPECT_NE(result.out.find("  [1] " + (out_ / "a").string() + ": 3 runs, 1 thread\n      "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("ulvane-yelb-results " + (out_ / "a").string()), std::string::npos);
  // 3 against 3 cannot pass 0.05 / 12.
  EXPECT_EQ(count_of(result.out, "too few runs: 6 per group needed"), 12u) << result.out;

  auto table = run_compare({(out_ / "a").string() + "/", (out_ / "b").string() + "/"}, {},
                           temp_.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  EXPECT_NE(table.out.find("p-holm"), std::string::npos);
}

// Every refusal exits 2 before the benchmark runs once.
TEST_F(Comparison, RefusesWhatCannotWorkAndRunsNothing) {
  fs::path file = temp_.path() / "file";
  std::ofstream(file) << "x";
  fs::path full_out = temp_.path() / "full";
  fs::create_directory(full_out);
  std::ofstream(full_out / "old") << "x";
  fs::path not_executable = temp_.path() / "not-executable";
  std::ofstream(not_executable) << "#!/bin/sh\n";
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(a_, temp_.path() / "a-again");
  // Two directories whose base names are as long as a name may be: the
  // second one's label, with "-2", is too long for a folder.
  const std::string longest(255, 'n');
  fs::create_directories(temp_.path() / "x" / longest);
  fs::create_directories(temp_.path() / "y" / longest);
  // An empty output folder that another comparison is filling.
  fs::path claimed_out = temp_.path() / "claimed";
  fs::create_directory(claimed_out);
  std::ofstream(claimed_out / ".ulvane-yelb-compare-claim");
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after --benchmark STAND_IN, unless they give one
    fs::path cwd;
    std::string message;
  } cases[] = {
      {"missing",
       {"--out", out_.string(), a_.string(), (temp_.path() / "nope").string()},
       temp_.path(),
       "/nope: no such directory"},
      {"not_a_directory",
       {"--out", out_.string(), a_.string(), file.string()},
       temp_.path(),
       "/file: not a directory"},
      {"given_twice",
       {"--out", out_.string(), a_.string(), (temp_.path() / "a-again").string()},
       temp_.path(),
       "a-again: the same directory as "},
      {"out_inside",
       {"--out", (a_ / "cmp").string(), a_.string(), b_.string()},
       temp_.path(),
       "lies inside the measured directory "},
      {"default_out_inside", {a_.string(), b_.string()}, a_, "give another place with --out DIR"},
      {"out_not_empty",
       {"--out", full_out.string(), a_.string(), b_.string()},
       temp_.path(),
       "exists and is not empty"},
      {"out_a_file",
       {"--out", file.string(), a_.string(), b_.string()},
       temp_.path(),
       "exists and is not a directory"},
      {"out_through_a_link_into_a",
       {"--out", "nope/../a-again/sub", a_.string(), b_.string()},
       temp_.path(),
       "lies inside the measured directory "},
      {"label_too_long",
       {"--out", out_.string(), (temp_.path() / "x" / longest).string(),
        (temp_.path() / "y" / longest).string()},
       temp_.path(),
       "-2: cannot create it: File name too long"},
      {"out_claimed_by_another",
       {"--out", claimed_out.string(), a_.string(), b_.string()},
       temp_.path(),
       "is being filled by another comparison"},
      {"one_run", {"--runs", "1", a_.string(), b_.string()}, temp_.path(), "--runs"},
      {"runs_exponent",
       {"--runs", "1e1", a_.string(), b_.string()},
       temp_.path(),
       "--runs: Value 1e1 is not a whole number in decimal digits (2 to 100000)"},
      {"runs_fraction", {"--runs", "3.0", a_.string(), b_.string()}, temp_.path(), "decimal"},
      {"runs_hexadecimal", {"--runs", "0x10", a_.string(), b_.string()}, temp_.path(), "decimal"},
      {"threads_fraction",
       {"--threads", "2.0", a_.string(), b_.string()},
       temp_.path(),
       "--threads: Value 2.0 is not a whole number in decimal digits (1 to 128)"},
      {"one_directory", {a_.string()}, temp_.path(), "directories"},
      {"bad_order", {"--order", "random", a_.string(), b_.string()}, temp_.path(), "--order"},
      {"alpha_nan",
       {"--alpha", "nan", a_.string(), b_.string()},
       temp_.path(),
       "--alpha: Value nan is not a finite number"},
      {"no_benchmark",
       {"--benchmark", (temp_.path() / "none").string(), "--out", out_.string(), a_.string(),
        b_.string()},
       temp_.path(),
       "cannot be run: No such file or directory"},
      {"benchmark_not_executable",
       {"--benchmark", not_executable.string(), "--out", out_.string(), a_.string(), b_.string()},
       temp_.path(),
       "cannot be run: not executable"},
  };
  const std::vector<std::string> temp_before = entries(temp_.path());
  for (const Case& c : cases) {
    bool own_benchmark = c.args.front() == "--benchmark";
    // Twice: a refusal leaves nothing that would change the second answer.
    for (int attempt = 0; attempt < 2; attempt++) {
      auto result = run_compare(own_benchmark ? c.args : args(c.args), env(), c.cwd);
      EXPECT_EQ(result.status, 2) << c.what << "\n" << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
      EXPECT_EQ(result.out, "") << c.what;
      EXPECT_EQ(runs(), 0) << c.what;
      EXPECT_FALSE(fs::exists(out_)) << c.what;
      EXPECT_TRUE(entries(a_).empty()) << c.what;
      EXPECT_EQ(entries(temp_.path()), temp_before) << c.what;
    }
  }
  EXPECT_EQ(entries(full_out), std::vector<std::string>{"old"});
  EXPECT_EQ(entries(claimed_out), std::vector<std::string>{".ulvane-yelb-compare-claim"});
}

// A directory that cannot be written, or has no room for one run: made
// real with a read-only or tiny tmpfs in a private mount namespace.
TEST_F(Comparison, RefusesAReadOnlyOrFullDirectory) {
  if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs root and unshare -m for a private tmpfs mount";
  }
  struct Case {
    const char* what;
    const char* options;
    const char* message;
  } cases[] = {{"read_only", "ro,size=64m", ": not writable"},
               {"tiny", "size=8m", "free, but one run needs about"}};
  for (const Case& c : cases) {
    // The program runs inside the namespace through a shell that mounts b.
    std::vector<std::string> wrapped{
        "-m",
        "sh",
        "-c",
        std::string("mount -t tmpfs -o ") + c.options + " tmpfs \"$1\" && shift && exec \"$@\"",
        "sh",
        b_.string(),
        ULVANE_YELB_COMPARE,
        "--benchmark",
        STAND_IN_BENCHMARK,
        "--threads",
        "1",
        "--out",
        out_.string(),
        a_.string(),
        b_.string()};
    auto result = run_compare(wrapped, env(), temp_.path(), {}, "/usr/bin/unshare");
    EXPECT_EQ(result.status, 2) << c.what << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << result.err;
    EXPECT_EQ(runs(), 0) << c.what;
  }
}

// The benchmark is looked up beside the program, then on PATH, and never
// run to find out.
TEST_F(Comparison, FindsTheBenchmarkOnThePath) {
  fs::path bin = temp_.path() / "bin", elsewhere = temp_.path() / "elsewhere";
  fs::create_directory(bin);
  fs::create_directory(elsewhere);
  fs::copy_file(STAND_IN_BENCHMARK, bin / "ulvane-yelb");
  fs::copy_file(ULVANE_YELB_COMPARE, elsewhere / "ulvane-yelb-compare");
  auto result = run_compare({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()},
                            env("1", {"PATH=/nonexistent:" + bin.string() + ":/usr/bin:/bin"}),
                            temp_.path(), {}, (elsewhere / "ulvane-yelb-compare").string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(runs(), 4);
  EXPECT_NE(test_support::read_file(out_ / "a" / "environment.json")
                .find("\"benchmark\": \"" + (bin / "ulvane-yelb").string() + "\""),
            std::string::npos);
  fs::remove_all(out_);
  auto none = run_compare({"--method", "runs", "--out", out_.string(), a_.string(), b_.string()},
                          env("1", {"PATH=/nonexistent"}), temp_.path(), {},
                          (elsewhere / "ulvane-yelb-compare").string());
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("cannot find the benchmark ulvane-yelb"), std::string::npos) << none.err;
  EXPECT_EQ(runs(), 4);
}

// A failing run is told with its status and standard error; the others go
// on, and the status is 1.
TEST_F(Comparison, AFailingRunIsToldAndTheOthersGoOn) {
  auto result = run_compare(args({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()}),
                            env("1", {"STAND_IN_FAIL_AT=1"}), temp_.path());
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(runs(), 4);
  EXPECT_NE(result.err.find("run 2 of 4 (b) failed: the benchmark failed (exit status 3)\n"
                            "  its standard error ended with:\n"
                            "    stand-in: writing failed on run 1\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(entries(a_).empty());
  EXPECT_TRUE(entries(b_).empty());
  EXPECT_EQ(entries(out_ / "b").size(), 2u);  // one run and the environment
  EXPECT_NE(result.out.find(": 1 run, 1 thread"), std::string::npos) << result.out;
}

// On a terminal the progress is one line redrawn in place, with the time
// left estimated from the runs done; as seen through a pseudo-terminal.
TEST_F(Comparison, ProgressOnATerminalIsOneLineRedrawn) {
  std::string command = std::string(ULVANE_YELB_COMPARE) + " --benchmark " + STAND_IN_BENCHMARK +
                        " --runs 2 --out " + out_.string() + " " + a_.string() + " " + b_.string() +
                        " > " + (temp_.path() / "summary").string();
  auto result = run_compare({"-qec", command, "/dev/null"},
                            env("1", {"STAND_IN_SLEEP=1.3", "STAND_IN_SLEEP_FROM=3"}), temp_.path(),
                            {}, "/usr/bin/script");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string redraw = "\r\033[K";
  // Times vary with the machine's load; the words do not.
  for (const char* line : {"run 1 of 4: a, 0:0", " elapsed, time left not known yet",
                           "run 2 of 4: b, 0:0", "run 4 of 4: a, 0:0", " elapsed, about 0:0"}) {
    std::string seen = line[0] == 'r' ? redraw + line : line;
    EXPECT_NE(result.out.find(seen), std::string::npos) << line << "\n" << result.out;
  }
  // The last run sleeps past a tick: its line is drawn at least twice.
  EXPECT_GE(count_of(result.out, redraw + "run 4 of 4: a"), 2u) << result.out;
  // Not one line feed from the progress: the terminal shows one line, and
  // it is erased before the summary.
  EXPECT_EQ(result.out.find('\n'), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with(redraw)) << result.out;
  EXPECT_NE(test_support::read_file(temp_.path() / "summary").find("Holm-corrected"),
            std::string::npos);
}

// SIGINT, SIGTERM or SIGHUP (a closed terminal) after the first run: the running benchmark is
// ended, its subdirectory removed, the completed run kept and summarised.
TEST_F(Comparison, AnInterruptedComparisonKeepsItsCompletedRuns) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove_all(out_);
    fs::remove_all(state_);
    fs::create_directory(state_);
    fs::path sleeping = state_ / "sleeping";
    auto result = run_compare(
        args({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()}),
        env("1", {"STAND_IN_SLEEP=30", "STAND_IN_SLEEP_FROM=1"}), temp_.path(), [&](pid_t pid) {
          for (int i = 0; i < 1000 && !fs::exists(sleeping); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          ::kill(pid, signal);
        });
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_EQ(runs(), 2);
    EXPECT_TRUE(entries(a_).empty());
    EXPECT_TRUE(entries(b_).empty()) << "the stopped run's subdirectory is left";
    EXPECT_EQ(entries(out_ / "a").size(), 2u);
    EXPECT_EQ(entries(out_ / "b").size(), 1u);  // the environment only
    EXPECT_NE(result.err.find(std::string("interrupted by SIG") + sigabbrev_np(signal) +
                              ": 1 of 4 runs completed"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("Too few runs to compare"), std::string::npos) << result.out;
    // The stand-in is gone, not left sleeping.
    int pid = 0;
    std::ifstream(sleeping) >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);
  }
}

}  // namespace
