// The sanitizers' whole multi-thread run with real I/O: a directory that
// fills up halfway through a run. About a minute under the sanitizers.
#include <gtest/gtest.h>

#include "run_checks.hpp"

namespace e2e {
namespace {

// A whole 2-thread run in a directory that fills up halfway: the
// single-thread tests have room for their two files and measure the disk,
// the threads' byte-wise writes then fill it, and every later write fails.
TEST(FullDirectory, RunCompletesWithEveryLineAndNamesWhatFailed) {
  if (!can_mount_tmpfs()) GTEST_SKIP() << "cannot mount a small tmpfs in a private mount namespace";
  TempDir dir;
  RunOptions options = options_for(2);
  options.tmpfs_options = "size=20m";
  const RunResult result = run(dir.path(), options);
  Expectations e;
  e.threads = 2;
  expect_complete_run(result, dir.path(), e, true, status_unmeasured);
  expect_errors(result, {"Low writing speed, threads 0-1: the figures do not measure the disk: "
                         "a write failed or came up short",
                         "High reading speed, threads 0-1: the figures do not measure the disk: "
                         "the file to read was not 8388608 bytes long"});
  EXPECT_EQ(result.err.find("single thread"), std::string::npos) << result.err;
  for (const char* name : {"data-x86-64-Linux.tmp", "data-x86-64-Linux"})
    expect_filled_scratch_file(result.dir / name);
  for (const char* name : {"data-x86-64-Linux-0.tmp", "data-x86-64-Linux-1.tmp"})
    EXPECT_LT(fs::file_size(result.dir / name), 8388608u) << name;
}

}  // namespace
}  // namespace e2e
