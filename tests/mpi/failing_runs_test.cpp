// Whole runs of ulvane-yelb-mpi under mpirun through its failing paths,
// run under the sanitizers: a read-only directory, a name in the way of one
// process, and a process started in another directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../e2e/harness.hpp"
#include "mpi_job.hpp"
#include "report_checks.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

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

// Every open of 3 processes fails, the results file's in a read-only
// directory and the scratch files' through the shim: the report is still
// whole, each failure is told on standard error, and nothing claims the
// results were saved. The benchmark's unwritable-directory run has its
// scratch files fail in the kernel; the loops are the same.
TEST(MpiRun, ReadOnlyDirectory) {
  SKIP_WITHOUT_MPIRUN();
  if (!e2e::can_mount_tmpfs()) GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
  TempDir dir("ulvane-yelb-mpi-ro");
  const mpi_test::JobResult job = mpi_test::run_job(
      dir.path(), 3, {.read_only = true, .refuse_scratch_files = true, .second_directory = {}});
  EXPECT_EQ(job.exit_status, 3) << job.err;

  std::size_t unable = 0;
  const std::vector<std::string> console = without_unable_lines(e2e::split_lines(job.out), unable);
  EXPECT_EQ(unable, 4u) << "the baseline's and every process's byte-wise reads";
  EXPECT_EQ(job.out.find("Results have been saved"), std::string::npos);
  const std::string host = mpi_test::this_host();
  mpi_test::check_report(console, {host, host, host});

  // The benchmark's names of the tests and its reasons.
  const char* tests[][2] = {
      {"Power of Handling Files -- Lower (streams)", "a file"},
      {"Power of Handling Files -- Higher (descriptors)", "a file"},
      {"Low writing speed", "its file"},
      {"Low reading speed", "its file"},
      {"High reading speed", "its file"},
      {"High writing speed", "its file"},
  };
  std::vector<std::string> expected;
  for (const char* who : {"process 0 alone (baseline)", "process 0", "process 1", "process 2"}) {
    for (const auto& test : tests) {
      expected.push_back(std::string("ulvane-yelb-mpi: ") + test[0] + ", " + who +
                         ": the figures do not measure the disk: " + test[1] +
                         " could not be created or opened");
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
// created, and the name (which carries the process's rank) is told.
TEST(MpiRun, RefusesANameInTheWayOfAnyProcess) {
  SKIP_WITHOUT_MPIRUN();
  TempDir dir("ulvane-yelb-mpi-refused");
  fs::create_symlink("elsewhere", dir.path() / "data-x86-64-Linux-rank-1");
  const mpi_test::JobResult job = mpi_test::run_job(dir.path(), 2);
  EXPECT_EQ(job.exit_status, 4);
  EXPECT_EQ(job.out, "");
  EXPECT_EQ(own_lines(job.err),
            std::vector<std::string>{
                "ulvane-yelb-mpi: will not run here: \"data-x86-64-Linux-rank-1\" is a symbolic "
                "link, where the run writes a regular file of its own. Nothing was changed; move "
                "it away and start again."});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"data-x86-64-Linux-rank-1"});
}

// A process started in another directory does not see the marker process
// 0 made where it locked: every process refuses, the marker is removed and
// neither directory keeps anything.
TEST(MpiRun, RefusesAProcessInAnotherDirectory) {
  SKIP_WITHOUT_MPIRUN();
  TempDir locked("ulvane-yelb-mpi-a"), other("ulvane-yelb-mpi-b");
  mpi_test::JobOptions elsewhere;
  elsewhere.second_directory = other.path();
  const mpi_test::JobResult job = mpi_test::run_job(locked.path(), 1, elsewhere);
  EXPECT_EQ(job.exit_status, 4);
  EXPECT_EQ(job.out, "");
  EXPECT_EQ(own_lines(job.err),
            std::vector<std::string>{"ulvane-yelb-mpi: will not run here: process 1 works in \"" +
                                     fs::canonical(other.path()).string() +
                                     "\", not in the directory that process 0 locked (\"" +
                                     fs::canonical(locked.path()).string() +
                                     "\"). Nothing was changed; start every process in the same "
                                     "directory."});
  EXPECT_TRUE(fs::is_empty(locked.path()));
  EXPECT_TRUE(fs::is_empty(other.path()));
}

}  // namespace
