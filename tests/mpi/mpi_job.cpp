// Starts the MPI program's whole runs through the shell, which sets the
// working directory and the standard streams.
#include "mpi_job.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "../common/files.hpp"
#include "../e2e/run_checks.hpp"

namespace mpi_test {

namespace {

// Text as one shell word.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string this_host() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

std::string mpirun_missing() {
  const std::string mpirun = ULVANE_YELB_MPIRUN;
  if (mpirun.empty()) return "mpirun was not found when the build was configured (openmpi-bin)";
  if (access(mpirun.c_str(), X_OK) != 0) return "mpirun (" + mpirun + ") cannot be run";
  return {};
}

JobResult run_job(const fs::path& dir, int processes, JobOptions options) {
  return run_program(dir, processes, ULVANE_YELB_MPI_BINARY, "", options);
}

JobResult run_program(const fs::path& dir, int processes, const std::string& program,
                      const std::string& argument, JobOptions options) {
  std::vector<std::string> words{program};
  if (!argument.empty()) words.push_back(argument);
  return run_words(dir, processes, words, options);
}

JobResult run_words(const fs::path& dir, int processes, const std::vector<std::string>& words,
                    JobOptions options) {
  std::string command_line;
  for (const std::string& word : words) command_line.append(" ").append(quoted(word));
  // In a sanitized build, leak checks stay off in the MPI processes: Open
  // MPI leaves allocations at exit whose stacks do not unwind through its
  // libraries, so they can be neither told apart from ours nor suppressed.
  // Every other check stays on.
  std::string asan = "detect_leaks=0";
  std::string job;
  if (options.refuse_scratch_files) {
    // The shim goes first among the loaded libraries; it only forwards
    // calls, so the sanitizers' runtime may come after it.
    asan += ":verify_asan_link_order=0";
    job = "LD_PRELOAD=" + quoted(ULVANE_YELB_SHIM) +
          " ULVANE_SHIM_FAIL=" + quoted(e2e::scratch_prefix) + " ";
  }
  job += "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}" + asan + "\" " +
         quoted(ULVANE_YELB_MPIRUN) + " --oversubscribe";
  if (geteuid() == 0) job += " --allow-run-as-root";
  job += " -np " + std::to_string(processes) + command_line;
  if (options.second_directory) {
    job += " : -np 1 --wdir " + quoted(options.second_directory->string()) + command_line;
  }
  // A read-only tmpfs over dir, seen only by this job's mount namespace.
  if (options.read_only) {
    job = "unshare -m --propagation private sh -c " +
          quoted(
              "mount -t tmpfs -o ro ulvane-yelb-mpi-test \"$PWD\" || exit 97; "
              "cd \"$PWD\" || exit 98; " +
              job);
  }
  test_support::TempDir capture("ulvane-yelb-mpi-output");
  const fs::path out = capture.path() / "stdout";
  const fs::path err = capture.path() / "stderr";
  const std::string command = "cd " + quoted(dir.string()) + " && " + job + " </dev/null >" +
                              quoted(out.string()) + " 2>" + quoted(err.string());
  const int status = std::system(command.c_str());
  JobResult result;
  result.exit_status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = test_support::read_file(out);
  result.err = test_support::read_file(err);
  return result;
}

}  // namespace mpi_test
