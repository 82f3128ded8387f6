// --latency through the built program on tiny blocks: one directory's
// distributions, a figure the time cuts short and a comparison a signal
// stops, two directories' ratios, the files read back by the
// results tool to the same bytes, a call that fails in a latency block,
// and the refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

#include "../common/files.hpp"
#include "common/signal_names.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;
using compare_test::entries;
using compare_test::run_compare;

class LatencyCli : public ::testing::Test {
 protected:
  LatencyCli() {
    fs::create_directory(a_);
    fs::create_directory(b_);
  }
  test_support::TempDir temp_{"latency-cli"};
  fs::path a_ = temp_.path() / "a";
  fs::path b_ = temp_.path() / "b";
  fs::path out_ = temp_.path() / "out";
};

// The rows of the distributions' grid for one call: "test scope call".
std::size_t rows_of(const std::string& text, const std::string& prefix) {
  std::size_t found = 0;
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') found++;
  }
  return found;
}

// (6 s: with 3 a busy machine's team figure took 1.9 s and the last
// figures could not begin.)
TEST_F(LatencyCli, OneDirectoryGivesItsDistributionsAndTheToolPrintsThemAgain) {
  auto result = run_compare({"--latency", "--threads", "2", "--block-seconds", "0.002", "--time",
                             "6s", "--out", out_.string(), a_.string()},
                            {}, temp_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("One directory: its latency alone"), std::string::npos) << result.out;
  const std::regex header(
      "\ntest +scope +call +group +count +mean +share +p50 +p90 +p99 +p99\\.9 +max\n");
  EXPECT_TRUE(std::regex_search(result.out, header)) << result.out;
  // Every call of the three tests in both scopes, and no ratio.
  for (const char* call :
       {"files-streams      single   open-output", "files-streams      overall  remove",
        "files-descriptors  single   open ", "files-descriptors  overall  close",
        "bytewise-write     single   put-flush", "bytewise-write     overall  put-flush"}) {
    EXPECT_EQ(rows_of(result.out, call), 1u) << call << "\n" << result.out;
  }
  EXPECT_EQ(result.out.find(" vs "), std::string::npos) << result.out;
  EXPECT_TRUE(fs::is_regular_file(out_ / "latency.csv"));
  EXPECT_TRUE(entries(a_).empty());
  auto again = run_compare({out_.string() + "/"}, {}, temp_.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, result.out);
}

// Waits until the work subdirectory exists, then a little into the
// latency blocks.
void into_the_blocks(const fs::path& directory) {
  for (int i = 0; i < 1000 && entries(directory).empty(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Waits until the first figure is past its round 0 and into the rounds
// it planned: its work subdirectory holds a round subdirectory numbered 2
// or more (a round's is kept until the round after it is done).
void into_the_planned_rounds(const fs::path& directory) {
  auto past_round_0 = [&] {
    std::error_code error;
    for (const auto& work : fs::directory_iterator(directory, error)) {
      for (const auto& round : fs::directory_iterator(work.path(), error)) {
        const std::string name = round.path().filename().string();
        if (name.starts_with("round-") && name.find_first_not_of("0123456789", 6) == name.npos &&
            name.size() > 6 && std::stoi(name.substr(6)) >= 2)
          return true;
      }
    }
    return false;
  };
  for (int i = 0; i < 10000 && !past_round_0(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Into the first figure's planned rounds, then the process stopped
// (SIGSTOP) for this long.
void stopped_in_the_rounds(const fs::path& directory, pid_t pid, int milliseconds) {
  into_the_planned_rounds(directory);
  ::kill(pid, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  ::kill(pid, SIGCONT);
}

// Into the blocks, then the process stopped (SIGSTOP) for this long.
void stopped_in_the_blocks(const fs::path& directory, pid_t pid, int milliseconds) {
  into_the_blocks(directory);
  ::kill(pid, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  ::kill(pid, SIGCONT);
}

// Stopped (SIGSTOP) past its whole time inside the first latency figure's
// planned rounds (not on a guess of when they run, which a slow build
// missed): the time runs out within the rounds that figure's round 0
// planned, comparison.json
// records it with its rounds and plan, and one line of the table tells it.
TEST_F(LatencyCli, AFigureTheTimeCutsShortIsRecordedAndTold) {
  auto result =
      run_compare({"--latency", "--threads", "1", "--block-seconds", "0.002", "--time", "2s",
                   "--out", out_.string(), a_.string()},
                  {}, temp_.path(), [&](pid_t pid) { stopped_in_the_rounds(a_, pid, 2200); });
  // Measured in part, which is not status 0.
  ASSERT_EQ(result.status, 3) << result.err;
  const std::string json = test_support::read_file(out_ / "comparison.json");
  std::smatch recorded;
  ASSERT_TRUE(std::regex_search(
      json, recorded,
      std::regex("\"test\": \"([a-z-]+)\",\n *\"scope\": \"([a-z]+)\",\n *\"rounds\": "
                 "([0-9]+),\n[^}]*\"planned_rounds\": ([1-9][0-9]*)")))
      << json;
  const std::string name = recorded[1].str() + " " + recorded[2].str();
  const std::string rounds = recorded[3].str(), planned = recorded[4].str();
  EXPECT_LT(std::stoi(rounds), std::stoi(planned)) << json;
  const std::string told =
      rounds == "0" ? "Not measured: " + name +
                          " (no latency rows; the time ran out after its round 0, before any of "
                          "its " +
                          planned + " rounds).\n"
                    : "Cut short: " + name + " (the time ran out after " + rounds + " of its " +
                          planned + " rounds; its distributions count them).\n";
  EXPECT_NE(result.out.find(told), std::string::npos) << told << '\n' << result.out;
  auto again = run_compare({out_.string() + "/"}, {}, temp_.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, result.out);
}

// SIGTERM or SIGHUP to one directory's comparison: its status, the
// summary's "Stopped by" line, the figure it came within and the figures
// it kept from starting told by the signal's name; the results tool
// prints the same.
TEST_F(LatencyCli, OneDirectoryStoppedByASignalSaysSo) {
  for (int signal : {SIGTERM, SIGHUP}) {
    const std::string name = ::signal_name(signal);
    fs::remove_all(out_);
    auto result = run_compare({"--latency", "--threads", "1", "--block-seconds", "0.002", "--time",
                               "3s", "--out", out_.string(), a_.string()},
                              {}, temp_.path(), [&](pid_t pid) {
                                into_the_blocks(a_);
                                ::kill(pid, signal);
                              });
    EXPECT_EQ(result.status, 128 + signal) << name << '\n' << result.err;
    EXPECT_NE(result.out.find("\nStopped by " + name +
                              ": the figures come from the rounds done "
                              "before it.\n"),
              std::string::npos)
        << name << '\n'
        << result.out;
    EXPECT_NE(result.out.find(" (no latency rows; " + name + " stopped the comparison before it)"),
              std::string::npos)
        << name << '\n'
        << result.out;
    // A figure the signal came within, when it came within one's rounds
    // (not between them, nor in a round 0), is told with what it kept.
    const std::size_t within = result.out.find(" stopped the comparison within it, after ");
    if (within != std::string::npos) {
      EXPECT_TRUE(std::regex_search(
          result.out, std::regex("\nCut short: [a-z-]+ [a-z]+ \\(" + name +
                                 " stopped the comparison within it, after [0-9]+ rounds? in "
                                 "[0-9]+ of its 10 batches; its distributions count them\\)\\.\n")))
          << name << '\n'
          << result.out;
    }
    EXPECT_EQ(result.out.find("the time or a failure"), std::string::npos) << result.out;
    auto again = run_compare({out_.string() + "/"}, {}, temp_.path(), {}, RESULTS_TOOL);
    EXPECT_EQ(again.out, result.out) << name << '\n' << again.err;
    EXPECT_TRUE(entries(a_).empty());
  }
}

// A budget some seconds above the shortest (21 s at these blocks), so that
// a busy machine still lets every figure begin: a figure the time leaves
// out is status 3.
TEST_F(LatencyCli, TwoDirectoriesGetRatiosOfTheirPercentiles) {
  auto result =
      run_compare({"--latency", "--threads", "1", "--block-seconds", "0.002", "--time", "30s",
                   "--alpha", "0.5", "--out", out_.string(), a_.string(), b_.string()},
                  {}, temp_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // The rate table, then the latency table with its ratios.
  const std::size_t rates = result.out.find("bulk-read");
  const std::size_t latency = result.out.find("Latency per call");
  ASSERT_NE(rates, std::string::npos) << result.out;
  ASSERT_NE(latency, std::string::npos) << result.out;
  EXPECT_LT(rates, latency);
  EXPECT_NE(result.out.find("higher means slower calls"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("the rate table's promise is unchanged"), std::string::npos);
  EXPECT_GE(rows_of(result.out, "files-descriptors  single   open          [1] vs [2]  p50"), 1u)
      << result.out;
  // The clock's step is measured, recorded and said, and no interval is
  // narrower than the resolution of its percentiles.
  std::smatch step;
  ASSERT_TRUE(std::regex_search(result.out, step, std::regex("the clock's step was (\\d+) ns\\.")))
      << result.out;
  EXPECT_GT(std::stoull(step[1]), 0u);
  EXPECT_LT(std::stoull(step[1]), 1000000u);
  const nlohmann::json recorded =
      nlohmann::json::parse(test_support::read_file(out_ / "comparison.json"));
  EXPECT_EQ(recorded["latency"]["clock_step_ns"], std::stoull(step[1]));
  auto exported = run_compare({"--json", out_.string()}, {}, temp_.path(), {}, RESULTS_TOOL);
  ASSERT_EQ(exported.status, 0) << exported.err;
  const nlohmann::json ratios = nlohmann::json::parse(exported.out)["latency"];
  ASSERT_FALSE(ratios.empty());
  for (const nlohmann::json& ratio : ratios) {
    EXPECT_LE(ratio["low"].get<double>(), ratio["resolution_low"].get<double>()) << ratio;
    EXPECT_GE(ratio["high"].get<double>(), ratio["resolution_high"].get<double>()) << ratio;
  }
  auto again = run_compare({out_.string() + "/"}, {}, temp_.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, result.out);
  EXPECT_TRUE(entries(a_).empty());
  EXPECT_TRUE(entries(b_).empty());
}

// A call failing in a latency block (every open of a scratch file refused
// by the call shim) names its test, call and directory; status 1.
TEST_F(LatencyCli, AFailedCallInALatencyBlockIsToldWithItsCall) {
  auto result = run_compare({"--latency", "--threads", "1", "--block-seconds", "0.002", "--time",
                             "3s", "--out", out_.string(), a_.string()},
                            {"LD_PRELOAD=" ULVANE_YELB_SHIM, "ULVANE_SHIM_FAIL=data-x86-64-Linux",
                             "ASAN_OPTIONS=verify_asan_link_order=0"},
                            temp_.path());
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("a call failed in a block: files-streams single latency in a: "
                            "open-output: a file could not be created or opened"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(test_support::read_file(out_ / "latency.csv"),
            "directory,test,scope,call,batch,rounds,bucket,low_ns,high_ns,count,sum_ns\n");
  EXPECT_TRUE(entries(a_).empty());
}

// The process stopped past its whole budget just after it began: the
// figures the time left cannot hold are not begun, the table says so of
// each in the rate figures' words, and the status is 3, not 0.
TEST_F(LatencyCli, FiguresTheTimeCannotHoldAreToldAndNotStatusZero) {
  auto result =
      run_compare({"--latency", "--threads", "1", "--block-seconds", "0.01", "--time", "3s",
                   "--out", out_.string(), a_.string()},
                  {}, temp_.path(), [&](pid_t pid) { stopped_in_the_blocks(a_, pid, 3200); });
  // The first figure takes a quarter of a second at least: the stop falls
  // within it or the next, and the last ones cannot begin.
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find(" not measured in full within --time (the summary names "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.out.find("Not measured: bytewise-write overall (not started: "),
            std::string::npos)
      << result.out;
  EXPECT_NE(test_support::read_file(out_ / "comparison.json").find("\"latency_unfinished\": [\n"),
            std::string::npos);
  EXPECT_TRUE(entries(a_).empty());
  auto again = run_compare({out_.string() + "/"}, {}, temp_.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(again.out, result.out) << again.err;
}

TEST_F(LatencyCli, RefusalsComeBeforeAnythingIsMeasured) {
  const std::string a = a_.string(), b = b_.string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--method", "runs", "--latency", a, b}, "--latency belongs to --method blocks"},
      {{"--runs", "3", "--latency", a, b}, "--latency belongs to --method blocks"},
      {{a}, "two directories or more are needed (one alone only with --latency)"},
      // Twelve rate first stages (47 s in one thread) and six latency
      // ones of 22 rounds of 4 blocks of 0.056 s (29.6 s).
      {{"--threads", "1", "--latency", "--time", "76s", a, b},
       "the shortest budget that works here, 77s"},
      // One directory: six first stages of 12 rounds of 2 blocks.
      {{"--threads", "1", "--latency", "--time", "8s", a},
       "the shortest budget that works here, 9s"},
  };
  for (const Case& c : cases) {
    auto result = run_compare(c.args, {}, temp_.path());
    EXPECT_EQ(result.status, 2) << c.message << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << "\n" << result.err;
    EXPECT_TRUE(entries(a_).empty()) << c.message;
  }
}

}  // namespace
