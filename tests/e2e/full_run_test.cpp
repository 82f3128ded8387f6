// The long whole runs, built and run in the optimised build only: a real
// run of about two minutes (the complete console transcript and results
// file, the scratch files left behind, the file calls actually made), a
// run of 128 threads with failing scratch files and a run whose bulk
// reads cannot allocate their buffers under an address-space limit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "run_checks.hpp"

namespace e2e {
namespace {

// Per-file call counts written by the shim: id -> counters.
struct CallCounts {
  long fopen_write = 0, fopen_read = 0, open_create = 0, removal = 0, write_1 = 0, write_n = 0;
};

std::map<int, CallCounts> read_call_counts(const fs::path& report) {
  std::map<int, CallCounts> counts;
  std::istringstream in(read_file(report));
  std::string header;
  std::getline(in, header);
  int id;
  CallCounts c;
  while (in >> id >> c.fopen_write >> c.fopen_read >> c.open_create >> c.removal >> c.write_1 >>
         c.write_n)
    counts[id] = c;
  return counts;
}

void expect_left_files(const fs::path& dir, int threads) {
  std::vector<std::string> expected = expected_scratch_files(threads);
  std::vector<std::string> names = file_names(dir);
  ASSERT_TRUE(results_file(dir).has_value());
  names.erase(std::find(names.begin(), names.end(), results_file(dir)->filename().string()));
  EXPECT_EQ(names, expected);
  for (const auto& name : expected) expect_filled_scratch_file(dir / name);
}

void write_junk(const fs::path& file, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  out << std::string(size, 'Z');
}

// One real run of 2 threads, in a directory (on a memory file system where
// there is one) holding stale scratch files longer than the ones the run
// writes: every line checked, the files it leaves, and every file call it
// makes, counted per file by the preloaded shim. More threads than cores
// take the same paths in the 128-thread run below and in the failing runs.
TEST(FullRun, TwoThreadsMakeEveryCallAndReplaceStaleFiles) {
  constexpr int threads = 2;
  TempDir dir("ulvane-yelb-full-run", test_support::memory_temp_root()), counts_dir;
  // Leftovers of another program: none of their content may survive into
  // the files the run leaves.
  for (const char* name : {"data-x86-64-Linux.tmp", "data-x86-64-Linux", "data-x86-64-Linux-1.tmp",
                           "data-x86-64-Linux-0", "data-x86-64-Linux-1"})
    write_junk(dir.path() / name, 9000000);
  RunOptions options = options_for(threads);
  options.preload = ULVANE_YELB_SHIM;
  options.env["ULVANE_SHIM_REPORT"] = (counts_dir.path() / "calls").string();
  const RunResult result = run(dir.path(), options);
  Expectations e;
  e.threads = threads;
  expect_complete_run(result, dir.path(), e, true);
  expect_left_files(dir.path(), threads);

  const auto counts = read_call_counts(counts_dir.path() / "calls");
  ASSERT_GE(counts.size(), 2u + 2u * threads);
  // No thread beyond the team touches a file of its own.
  for (const auto& [id, c] : counts) {
    if (id < 2 + 2 * threads) continue;
    EXPECT_EQ(c.fopen_write + c.fopen_read + c.open_create + c.removal + c.write_1 + c.write_n, 0)
        << id;
  }
  // Scratch files: the single-thread one (id 0) and thread n's (id 2 + 2n).
  // Stream test: 524288 output and input opens and removals; descriptor
  // test: 524288 creating opens and removals; byte-wise: one output open,
  // 12582912 one-byte writes, one input open; bulk read: one input open.
  for (int n = -1; n < threads; n++) {
    SCOPED_TRACE(n < 0 ? std::string("single thread") : "thread " + std::to_string(n));
    const CallCounts& c = counts.at(2 + 2 * n);
    EXPECT_EQ(c.fopen_write, 524288 + 1);
    EXPECT_EQ(c.fopen_read, 524288 + 1 + 1);
    EXPECT_EQ(c.open_create, 524288);
    EXPECT_EQ(c.removal, 2 * 524288);
    EXPECT_EQ(c.write_1, 12582912);
    EXPECT_EQ(c.write_n, 0);
    // Copies (id 1 and 3 + 2n): one output open and the data in block
    // writes, never per byte.
    const CallCounts& copy = counts.at(3 + 2 * n);
    EXPECT_EQ(copy.fopen_write, 1);
    EXPECT_EQ(copy.fopen_read, 0);
    EXPECT_EQ(copy.removal, 0);
    EXPECT_EQ(copy.write_1, 0);
    EXPECT_GE(copy.write_n, 1);
  }
}

// 128 threads with the limit line. That exactly 128 gives no line is
// decided by the same comparison, which the unit tests check at 128 and 129.
TEST(ThreadLimit, CapsAt128AndSaysSoAboveIt) {
  {
    TempDir dir;
    const RunResult result = run(dir.path(), failing_scratch_files(129));
    Expectations e;
    e.threads = 128;
    e.limit_line = true;
    e.read_open_fails = true;
    expect_complete_run(result, dir.path(), e, true, status_unmeasured);
    expect_errors(result, {"Power of Handling Files -- Lower (streams), single thread",
                           "Power of Handling Files -- Higher (descriptors), threads 0-127",
                           "Low writing speed, threads 0-127: the figures do not measure the disk: "
                           "its file could not be created or opened",
                           "High writing speed, threads 0-127"});
    EXPECT_EQ(file_names(dir.path()).size(), 1u);  // the results file alone
  }
}

// Under an address-space limit the bulk reads cannot have their buffers:
// the reason says so, not that the file was short. The limit is set by the
// preloaded shim at what the run uses at start plus 4 MiB, so only the
// 8 MiB buffers fail. The address sanitizer cannot start under such a
// limit, so this runs in the optimised build. The scratch files are placed
// whole beforehand and the shim refuses every open for writing, so nothing
// is written byte by byte and the run takes a second.
TEST(AddressSpaceLimit, TheBulkReadSaysItsBufferCouldNotBeAllocated) {
  TempDir dir;
  for (const char* name : {"data-x86-64-Linux.tmp", "data-x86-64-Linux-0.tmp"})
    std::ofstream(dir.path() / name, std::ios::binary) << std::string(8388608, '\x0B');
  RunOptions options = options_for(1);
  options.preload = ULVANE_YELB_SHIM;
  options.env["ULVANE_SHIM_FAIL_CYCLES"] = "1";
  options.env["ULVANE_SHIM_FAIL_WRITES"] = "1";
  options.env["ULVANE_SHIM_ADDRESS_SPACE"] = std::to_string(4 << 20);
  options.timeout_seconds = 600;
  const RunResult result = run(dir.path(), options);
  Expectations e;
  expect_complete_run(result, dir.path(), e, true, status_unmeasured);
  const std::string no_memory =
      ": the figures do not measure the disk: the memory to read the file into (8388608 bytes) "
      "could not be allocated";
  expect_errors(result, {"High reading speed, single thread" + no_memory,
                         "High reading speed, thread 0" + no_memory});
  EXPECT_EQ(result.err.find("not 8388608 bytes long"), std::string::npos) << result.err;
  for (const char* name : {"data-x86-64-Linux.tmp", "data-x86-64-Linux-0.tmp"})
    expect_filled_scratch_file(dir.path() / name);
}

}  // namespace
}  // namespace e2e
