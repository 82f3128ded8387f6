// Whole runs of ulvane-yelb-mpi under mpirun on this machine: a real run
// of 3 processes, a read-only directory, and a name in the way of one
// process. Every line, every figure's arithmetic, the hosts and the files
// left are checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../e2e/harness.hpp"
#include "mpi_job.hpp"
#include "report_checks.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

constexpr const char* results_prefix = "results_ulvane_yelb_mpi @ ";

std::string this_host() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

// The console lines that the results file does not hold: the byte-wise
// reads that could not open their files.
std::vector<std::string> without_unable_lines(const std::vector<std::string>& lines,
                                              std::size_t& taken) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line.ends_with("Unable to open file")) {
      taken++;
    } else {
      kept.push_back(line);
    }
  }
  return kept;
}

// The program's own lines on standard error. mpirun adds its own notice
// when the processes return a non-zero status.
std::vector<std::string> own_lines(const std::string& err) {
  std::vector<std::string> own;
  for (const std::string& line : e2e::split_lines(err))
    if (line.starts_with("ulvane-yelb-mpi: ")) own.push_back(line);
  return own;
}

bool all_fill_bytes(const std::string& data) {
  return std::all_of(data.begin(), data.end(), [](char c) { return c == 0x0B; });
}

#define SKIP_WITHOUT_MPIRUN() \
  if (const std::string why = mpi_test::mpirun_missing(); !why.empty()) GTEST_SKIP() << why

// Named FullRun so that the sanitizer preset leaves it out with the
// benchmark's own whole real runs.
TEST(FullRun, MpiThreeProcesses) {
  SKIP_WITHOUT_MPIRUN();
  TempDir dir("ulvane-yelb-mpi-run");
  const mpi_test::JobResult job = mpi_test::run_job(dir.path(), 3);
  EXPECT_EQ(job.exit_status, 0) << job.err;
  EXPECT_EQ(job.err, "");

  // The files left: the results file and two files per process.
  std::vector<std::string> names = e2e::file_names(dir.path());
  ASSERT_EQ(names.size(), 7u);
  const std::string results_name = names.back();
  ASSERT_TRUE(results_name.starts_with(results_prefix) && results_name.ends_with("\n.txt"))
      << results_name;
  for (int r = 0; r < 3; r++) {
    const std::string stem = "data-x86-64-Linux-rank-" + std::to_string(r);
    for (const std::string& name : {stem, stem + ".tmp"}) {
      ASSERT_TRUE(fs::exists(dir.path() / name)) << name;
      const std::string data = test_support::read_file(dir.path() / name);
      EXPECT_EQ(data.size(), 8388608u) << name;
      EXPECT_TRUE(all_fill_bytes(data)) << name;
    }
  }

  // The console is the file's report, then where it was saved (the name's
  // newline splits that line).
  std::vector<std::string> console = e2e::split_lines(job.out);
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console.back(), ".txt");
  console.pop_back();
  const std::string name_line = results_name.substr(0, results_name.size() - 5);
  EXPECT_EQ(console.back(), "Results have been saved in a file and you can find it at: " +
                                (dir.path() / name_line).string());
  console.pop_back();
  const std::string file_text = test_support::read_file(dir.path() / results_name);
  EXPECT_EQ(e2e::split_lines(file_text), console);
  EXPECT_TRUE(file_text.ends_with("\n"));
  const std::string host = this_host();
  mpi_test::check_report(console, {host, host, host});

  // The results tool reads every figure, under the file's own name.
  const std::string tool = ULVANE_YELB_RESULTS_TOOL;
  if (tool.empty()) return;
  TempDir capture("ulvane-yelb-mpi-tool");
  const std::string command = "'" + tool + "' --csv '" + dir.path().string() + "' >'" +
                              (capture.path() / "out").string() + "' 2>'" +
                              (capture.path() / "err").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(test_support::read_file(capture.path() / "err"), "");
  const std::string csv = test_support::read_file(capture.path() / "out");
  // 12 baseline, 36 process, 12 overall and 18 aggregate figures, each
  // record starting with the file's name (its newline quoted).
  std::size_t records = 0;
  for (std::size_t at = 0; (at = csv.find(".txt\",", at)) != std::string::npos; at++) records++;
  EXPECT_EQ(records, 12u + 36 + 12 + 18) << csv;
  EXPECT_NE(csv.find(",rank,2,"), std::string::npos);
  EXPECT_NE(csv.find(",aggregate,,"), std::string::npos);
}

// Every open fails: the report is still whole, each failure is told on
// standard error, and nothing claims the results were saved.
TEST(MpiRun, ReadOnlyDirectory) {
  SKIP_WITHOUT_MPIRUN();
  if (!e2e::can_mount_tmpfs()) GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
  TempDir dir("ulvane-yelb-mpi-ro");
  const mpi_test::JobResult job = mpi_test::run_job(dir.path(), 2, true);
  EXPECT_EQ(job.exit_status, 3) << job.err;

  std::size_t unable = 0;
  const std::vector<std::string> console = without_unable_lines(e2e::split_lines(job.out), unable);
  EXPECT_EQ(unable, 3u) << "the baseline's and both processes' byte-wise reads";
  EXPECT_EQ(job.out.find("Results have been saved"), std::string::npos);
  const std::string host = this_host();
  mpi_test::check_report(console, {host, host});

  const char* tests[] = {"file handling through streams (Lower)",
                         "file handling through descriptors (Higher)",
                         "byte-wise (Low) write",
                         "byte-wise (Low) read",
                         "bulk (High) read",
                         "bulk (High) write"};
  std::vector<std::string> expected;
  for (const char* who : {"process 0 alone (baseline)", "process 0", "process 1"}) {
    for (const char* test : tests) {
      expected.push_back(std::string("ulvane-yelb-mpi: ") + test + ", " + who +
                         ": the figures do not measure the disk: a file could not be created or "
                         "opened");
    }
  }
  std::vector<std::string> err = own_lines(job.err);
  ASSERT_FALSE(err.empty());
  const std::string not_saved = err.back();
  err.pop_back();
  EXPECT_TRUE(not_saved.starts_with("ulvane-yelb-mpi: the results could not be saved in \"") &&
              not_saved.ends_with("\": Read-only file system"))
      << not_saved;
  std::sort(expected.begin(), expected.end());
  std::sort(err.begin(), err.end());
  EXPECT_EQ(err, expected);
}

// One process finds a link at its name: every process refuses, nothing is
// created, and the process that found it is named.
TEST(MpiRun, RefusesANameInTheWayOfAnyProcess) {
  SKIP_WITHOUT_MPIRUN();
  TempDir dir("ulvane-yelb-mpi-refused");
  fs::create_symlink("elsewhere", dir.path() / "data-x86-64-Linux-rank-1");
  const mpi_test::JobResult job = mpi_test::run_job(dir.path(), 2);
  EXPECT_EQ(job.exit_status, 4);
  EXPECT_EQ(job.out, "");
  EXPECT_EQ(own_lines(job.err),
            std::vector<std::string>{
                "ulvane-yelb-mpi: will not run here: process 1 found \"data-x86-64-Linux-rank-1\" "
                "is a symbolic link, where the run writes a regular file of its own. Nothing was "
                "changed; move it away and start again."});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"data-x86-64-Linux-rank-1"});
}

}  // namespace
