// Starts ulvane-yelb-mpi under mpirun as a user would, and reads what it
// printed and left.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mpi_test {

namespace fs = std::filesystem;

struct JobResult {
  int exit_status = -1;  // exit code of mpirun, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// This machine's host name, as the program reports it for each process.
std::string this_host();

// Why mpirun cannot be used here, or empty when it can.
std::string mpirun_missing();

// Skips the calling test, with the reason, when mpirun cannot be used.
#define SKIP_WITHOUT_MPIRUN() \
  if (const std::string why = mpi_test::mpirun_missing(); !why.empty()) GTEST_SKIP() << why

// How a job's directory behaves.
struct JobOptions {
  // dir is first covered by a read-only tmpfs in a private mount namespace,
  // so every file the program opens for writing fails.
  bool read_only = false;
  // The preloaded call shim refuses every open of a scratch file without a
  // system call, so the processes' failing loops take seconds.
  bool refuse_scratch_files = false;
  // When set, the job starts one process in dir and a second one in this
  // directory (mpirun's --wdir for a second program).
  std::optional<fs::path> second_directory;
};

// Runs processes copies of the program in dir (with --oversubscribe, and
// --allow-run-as-root when root), standard input at end of file.
JobResult run_job(const fs::path& dir, int processes, JobOptions options = {});

// The same for another MPI program, with one argument when it is not empty.
JobResult run_program(const fs::path& dir, int processes, const std::string& program,
                      const std::string& argument, JobOptions options = {});

// The same for a command line of words, the program first.
JobResult run_words(const fs::path& dir, int processes, const std::vector<std::string>& words,
                    JobOptions options = {});

}  // namespace mpi_test
