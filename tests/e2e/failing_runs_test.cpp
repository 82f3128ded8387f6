// Whole runs through the failing paths, run under the sanitizers: every
// scratch-file operation fails, through the preloaded shim (so the run
// takes seconds while its results file is still written) or because the
// directory cannot be written at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include "run_checks.hpp"

namespace e2e {
namespace {

TEST(ThreadLimit, OneThreadStillRunsEveryRegion) {
  TempDir dir;
  const RunResult result = run(dir.path(), failing_scratch_files(1));
  Expectations e;
  e.read_open_fails = true;
  expect_complete_run(result, dir.path(), e, true, status_unmeasured);
}

// Makes dir unwritable for the run: a read-only tmpfs over it when mounts
// are possible, else a mode without write permission (which binds only
// when not root). Returns false when neither can work here.
bool make_unwritable(const TempDir& dir, RunOptions& options) {
  if (can_mount_tmpfs()) {
    options.tmpfs_options = "ro";
    return true;
  }
  if (geteuid() != 0) return chmod(dir.path().c_str(), 0555) == 0;
  return false;
}

// Every call on the disk really fails here (no shim), for 2 threads. Threads
// that fail to open their files print "Unable to open file" at about the
// same moment; the 129-thread run gives an unlocked print its far larger
// chance to split a line.
TEST(UnwritableDirectory, EveryConsoleLineStaysWholeAndNoFileIsLeft) {
  constexpr int threads = 2;
  TempDir dir;
  RunOptions options = options_for(threads);
  if (!make_unwritable(dir, options))
    GTEST_SKIP() << "cannot make a directory unwritable here: no tmpfs mount in a private "
                    "mount namespace, and root ignores permissions";
  const RunResult result = run(dir.path(), options);
  Expectations e;
  e.threads = threads;
  e.read_open_fails = true;
  expect_complete_run(result, dir.path(), e, false, status_unmeasured | status_not_saved);
  expect_errors(result, {"the results could not be saved in \"" + dir.path().string() + "/",
                         "Low reading speed, single thread", "Low reading speed, threads 0-1"});
  EXPECT_TRUE(file_names(result.dir).empty());
  chmod(dir.path().c_str(), 0755);
}

// The scratch files fail through the shim: what matters here is the
// directory that is gone before the run starts, not the calls on it.
TEST(RemovedWorkingDirectory, RunCompletesAndNamesTheFileWithoutDirectory) {
  TempDir dir;
  RunOptions options = failing_scratch_files(1);
  options.remove_cwd_first = true;
  const RunResult result = run(dir.path(), options);
  Expectations e;
  e.read_open_fails = true;
  expect_complete_run(result, fs::path(), e, false, status_unmeasured | status_not_saved);
  expect_errors(result, {"the results could not be saved in \"results_ulvane_yelb_mac @ JST time ",
                         "\\n.txt\": No such file or directory"});
  EXPECT_FALSE(fs::exists(dir.path()));
}

}  // namespace
}  // namespace e2e
