// Whole comparisons under hostile names, output, benchmarks and signals:
// the closing command pasted into bash, the progress line on a narrow
// terminal, two comparisons started together, a benchmark that floods its
// standard error, gives no figures or leaves what cannot be removed, an
// output folder that fills, a summary that cannot be written, and a
// comparison killed outright.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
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

// Waits up to about 10 s for the file to appear.
bool appears(const fs::path& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(file);
}

// The process id the stand-in left in its state, or 0.
pid_t pid_in(const fs::path& file) {
  pid_t pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

// A value of /proc/PID/status in kB, or -1.
long status_kib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The last line of text, without its line feed.
std::string last_line(const std::string& text) {
  std::string body = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
  return body.substr(body.rfind('\n') + 1);
}

// The closing command is pasted into bash as printed and prints the full
// table, whatever bytes the directories' names hold.
TEST_F(Comparison, TheClosingCommandWorksInBashForAnyName) {
  fs::path hostile = temp_.path() / "a\nb\x1B[2Jc it's \\x41";
  fs::create_directory(hostile);
  auto result =
      run_compare(args({"--runs", "2", "--out", out_.string(), hostile.string(), b_.string()}),
                  env(), temp_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << "a raw escape reached the terminal";
  std::string command = last_line(result.out);
  ASSERT_TRUE(command.starts_with("  ulvane-yelb-results ")) << result.out;
  std::string tool_dir = fs::path(RESULTS_TOOL).parent_path().string();
  auto table = run_compare({"-c", command}, {"PATH=" + tool_dir + ":/usr/bin:/bin"}, temp_.path(),
                           {}, "/bin/bash");
  EXPECT_EQ(table.status, 0) << command << "\n" << table.err;
  EXPECT_NE(table.out.find("p-holm"), std::string::npos) << table.out;
}

// A 120-character name on a 40-column terminal: every redraw fits in 39
// columns, so that erasing it leaves no wrapped rows.
TEST_F(Comparison, TheProgressLineFitsANarrowTerminal) {
  fs::path wide = temp_.path() / std::string(120, 'w');
  fs::create_directory(wide);
  std::string command = "stty cols 40; " + std::string(ULVANE_YELB_COMPARE) + " --benchmark " +
                        STAND_IN_BENCHMARK + " --runs 2 --out " + out_.string() + " " +
                        wide.string() + " " + b_.string() + " > /dev/null";
  auto result =
      run_compare({"-qec", command, "/dev/null"}, env(), temp_.path(), {}, "/usr/bin/script");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string redraw = "\r\033[K";
  std::size_t draws = 0;
  for (std::size_t at = result.out.find(redraw); at != std::string::npos;) {
    std::size_t next = result.out.find(redraw, at + redraw.size());
    std::size_t end = next == std::string::npos ? result.out.size() : next;
    std::string drawn = result.out.substr(at + redraw.size(), end - at - redraw.size());
    EXPECT_LE(drawn.size(), 39u) << drawn;
    draws += drawn.empty() ? 0 : 1;
    at = next;
  }
  EXPECT_GE(draws, 4u) << result.out;
  EXPECT_NE(result.out.find(redraw + "run 1 of 4: wwwwwww"), std::string::npos) << result.out;
}

// Two comparisons started together in one directory with the default
// output name: each fills a folder of its own. (They measure directories
// of their own: one directory is never measured by two at once.)
TEST_F(Comparison, TwoComparisonsStartedTogetherNeverShareAnOutputFolder) {
  fs::path here = temp_.path() / "here";
  fs::create_directory(here);
  const fs::path c = temp_.path() / "c", d = temp_.path() / "d";
  fs::create_directory(c);
  fs::create_directory(d);
  compare_test::Outcome second;
  auto first =
      run_compare(args({"--runs", "2", a_.string(), b_.string()}), env(), here, [&](pid_t) {
        second = run_compare(args({"--runs", "2", c.string(), d.string()}), env(), here);
      });
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  std::vector<std::string> folders = entries(here);
  ASSERT_EQ(folders.size(), 2u);
  for (const std::string& folder : folders) {
    EXPECT_TRUE(folder.starts_with("ulvane-yelb-compare-")) << folder;
    // Two runs a group, the environment, and no marker left.
    const std::vector<std::string> groups = entries(here / folder);
    ASSERT_EQ(groups.size(), 2u) << folder;
    EXPECT_TRUE(groups == (std::vector<std::string>{"a", "b"}) ||
                groups == (std::vector<std::string>{"c", "d"}))
        << folder;
    EXPECT_EQ(entries(here / folder / groups[0]).size(), 3u) << folder;
  }
  for (const auto* result : {&first, &second}) {
    EXPECT_EQ(count_of(result->out, ": 2 runs, "), 2u) << result->out;
  }
}

// 96 MiB on the benchmark's standard error: the comparison holds no more
// than a little of it, in memory or in files, the benchmark never waits on
// it, and the end of it is shown.
TEST_F(Comparison, TheBenchmarksStandardErrorIsKeptBounded) {
  long rss_kib = -1, file_bytes = -1;
  auto result = run_compare(args({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()}),
                            env("1", {"STAND_IN_NOISE_MIB=96", "STAND_IN_SLEEP=1",
                                      "STAND_IN_SLEEP_FROM=1", "STAND_IN_FAIL_AT=1"}),
                            temp_.path(), [&](pid_t pid) {
                              if (!appears(state_ / "sleeping")) return;
                              rss_kib = status_kib(pid, "VmRSS");
                              file_bytes = 0;
                              fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
                              for (const auto& fd : fs::directory_iterator(fds)) {
                                std::error_code error;
                                if (fs::is_regular_file(fd.path(), error)) {
                                  file_bytes += static_cast<long>(fs::file_size(fd.path(), error));
                                }
                              }
                            });
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_GT(rss_kib, 0);
  // Well under the flood, with room for the sanitizers' own memory (about
  // 43 MiB resident under them, a few MiB without).
  EXPECT_LT(rss_kib, 64 * 1024) << "kB resident while the benchmark slept";
  EXPECT_GE(file_bytes, 0);
  EXPECT_LT(file_bytes, 1 << 20) << "bytes in files the comparison held open";
  EXPECT_NE(result.err.find("  its standard error ended with:\n    noise noise"), std::string::npos)
      << result.err.substr(0, 2000);
  EXPECT_NE(result.err.find("stand-in: writing failed on run 1\n"), std::string::npos)
      << result.err;
  EXPECT_LT(result.err.size(), 8192u);
}

// A run whose results file holds no figures failed; a subdirectory that
// cannot be removed is named; either gives status 1.
TEST_F(Comparison, NoFiguresOrLeftoversGiveStatusOne) {
  fs::path garbage = temp_.path() / "garbage.txt";
  std::ofstream(garbage) << "this is not a report\n";
  struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* message;
  } cases[] = {
      {"garbage", {"STAND_IN_REPORT=" + garbage.string()}, "its results file holds no figures: "},
      {"too_deep", {"STAND_IN_DEEP=1"}, "left in the measured directories"},
  };
  for (const Case& c : cases) {
    fs::remove_all(out_);
    // Given last, so that they replace the fixture's own.
    std::vector<std::string> environment = env();
    environment.insert(environment.end(), c.env.begin(), c.env.end());
    auto result =
        run_compare(args({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()}),
                    environment, temp_.path());
    EXPECT_EQ(result.status, 1) << c.what << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    std::size_t left = entries(a_).size() + entries(b_).size();
    if (std::string(c.what) == "too_deep") {
      EXPECT_EQ(left, 4u) << c.what;
      for (const fs::path& dir : {a_, b_}) {
        for (const std::string& name : entries(dir)) {
          EXPECT_NE(result.err.find("  " + (dir / name).string() + "\n"), std::string::npos)
              << name << "\n"
              << result.err;
        }
      }
      // Too deep for the test's own clean-up too.
      ASSERT_EQ(std::system(("rm -rf '" + a_.string() + "'/.u* '" + b_.string() + "'/.u*").c_str()),
                0);
    } else {
      EXPECT_EQ(left, 0u) << c.what;
      EXPECT_EQ(count_of(result.err, " done in "), 0u) << result.err;
    }
  }
}

// The output folder on a file system that fills: each results file is
// either in it, complete, or still in its run's subdirectory, named.
TEST_F(Comparison, AResultsFileStaysWhereItIsWhenTheOutputFolderFills) {
  if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs root and unshare -m for a private tmpfs mount";
  }
  fs::path place = temp_.path() / "small";
  fs::create_directory(place);
  // Room for the two environments and about two results files.
  std::vector<std::string> wrapped{
      "-m",
      "sh",
      "-c",
      "mount -t tmpfs -o size=24k tmpfs \"$1\" && m=$1 && shift && \"$@\"; s=$?; "
      "cat \"$m\"/out/*/results_* > \"$STAND_IN_STATE/kept\"; exit $s",
      "sh",
      place.string(),
      ULVANE_YELB_COMPARE,
      "--benchmark",
      STAND_IN_BENCHMARK,
      "--runs",
      "3",
      "--out",
      (place / "out").string(),
      a_.string(),
      b_.string()};
  auto result = run_compare(wrapped, env(), temp_.path(), {}, "/usr/bin/unshare");
  EXPECT_EQ(result.status, 1) << result.err;
  std::size_t in_out = count_of(test_support::read_file(state_ / "kept"), "Pravel :: Korundel");
  std::size_t stayed = 0;
  for (const fs::path& dir : {a_, b_}) {
    for (const std::string& name : entries(dir)) {
      for (const std::string& file : entries(dir / name)) {
        if (!file.starts_with("results_ulvane_yelb_mac")) continue;
        stayed++;
        EXPECT_NE(result.err.find("it stays at " + (dir / name).string() + "/results_"),
                  std::string::npos)
            << result.err;
      }
    }
  }
  EXPECT_GT(stayed, 0u) << result.err;
  EXPECT_GT(in_out, 0u);
  EXPECT_EQ(in_out + stayed, 6u) << result.err;
}

// A summary that standard output does not take is told, with status 1 on
// a full device and 141 (SIGPIPE) on a closed pipe; the runs are cleaned
// up either way.
TEST_F(Comparison, ALostSummaryIsTold) {
  struct Case {
    const char* what;
    const char* redirect;
    int status;
    const char* message;
  } cases[] = {{"full", " > /dev/full; echo $? >&2", 1, "cannot write to standard output\n"},
               {"closed_pipe", " | true; echo ${PIPESTATUS[0]} >&2", 141, ""}};
  for (const Case& c : cases) {
    fs::remove_all(out_);
    std::string command = std::string(ULVANE_YELB_COMPARE) + " --benchmark " + STAND_IN_BENCHMARK +
                          " --runs 2 --out " + out_.string() + " " + a_.string() + " " +
                          b_.string() + c.redirect;
    auto result = run_compare({"-c", command}, env(), temp_.path(), {}, "/bin/bash");
    EXPECT_TRUE(result.err.ends_with("\n" + std::to_string(c.status) + "\n"))
        << c.what << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << result.err;
    EXPECT_TRUE(entries(a_).empty()) << c.what;
    EXPECT_EQ(entries(out_), (std::vector<std::string>{"a", "b"})) << c.what;
  }
}

// SIGKILL: the running benchmark ends with the comparison, and the next
// comparison in that directory names the subdirectory left behind.
TEST_F(Comparison, AKilledComparisonTakesItsBenchmarkAlongAndItsLeftoversAreNamed) {
  pid_t killed = 0;
  auto result = run_compare(args({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()}),
                            env("1", {"STAND_IN_SLEEP=30", "STAND_IN_SLEEP_FROM=1"}), temp_.path(),
                            [&](pid_t pid) {
                              if (appears(state_ / "sleeping")) ::kill(pid, SIGKILL);
                              killed = pid;
                            });
  EXPECT_EQ(result.status, -1);
  pid_t benchmark = pid_in(state_ / "sleeping");
  ASSERT_GT(benchmark, 0);
  bool gone = false;
  for (int i = 0; i < 500 && !gone; i++) {
    gone = ::kill(benchmark, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the benchmark outlived the comparison";
  std::string left = ".ulvane-yelb-compare-" + std::to_string(killed) + "-2";
  ASSERT_EQ(entries(b_), std::vector<std::string>{left});

  fs::remove_all(out_);
  fs::remove(state_ / "sleeping");
  auto next = run_compare(args({"--runs", "2", "--out", out_.string(), a_.string(), b_.string()}),
                          env(), temp_.path());
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find((b_ / left).string() +
                          ": left by an earlier comparison that was killed (its process is "
                          "gone)"),
            std::string::npos)
      << next.err;
}

}  // namespace
