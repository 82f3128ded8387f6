// Whole real runs, tens of seconds each: the complete console transcript and
// results file, the scratch files left behind, the file calls actually made,
// and a run in a directory that fills up.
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

TEST(FullRun, OneThreadMakesEveryCallPerByteAndPerFile) {
  TempDir dir, counts_dir;
  RunOptions options = options_for(1);
  options.preload = ULVANE_YELB_SHIM;
  options.env["ULVANE_SHIM_REPORT"] = (counts_dir.path() / "calls").string();
  const RunResult result = run(dir.path(), options);
  Expectations e;
  expect_complete_run(result, dir.path(), e, true);
  expect_left_files(dir.path(), 1);

  const auto counts = read_call_counts(counts_dir.path() / "calls");
  ASSERT_EQ(counts.count(0) + counts.count(1) + counts.count(2) + counts.count(3), 4u);
  // Scratch files: the single-thread one (id 0) and thread 0's (id 2).
  // Stream test: 524288 output and input opens and removals; descriptor
  // test: 524288 creating opens and removals; byte-wise: one output open,
  // 12582912 one-byte writes, one input open; bulk read: one input open.
  for (int id : {0, 2}) {
    SCOPED_TRACE(id);
    const CallCounts& c = counts.at(id);
    EXPECT_EQ(c.fopen_write, 524288 + 1);
    EXPECT_EQ(c.fopen_read, 524288 + 1 + 1);
    EXPECT_EQ(c.open_create, 524288);
    EXPECT_EQ(c.removal, 2 * 524288);
    EXPECT_EQ(c.write_1, 12582912);
    EXPECT_EQ(c.write_n, 0);
  }
  // Copies: one output open and the data in block writes, never per byte.
  for (int id : {1, 3}) {
    SCOPED_TRACE(id);
    const CallCounts& c = counts.at(id);
    EXPECT_EQ(c.fopen_write, 1);
    EXPECT_EQ(c.fopen_read, 0);
    EXPECT_EQ(c.removal, 0);
    EXPECT_EQ(c.write_1, 0);
    EXPECT_GE(c.write_n, 1);
  }
}

// A whole run with this many threads in dir, checked line by line, and the
// scratch files it leaves.
void expect_real_run(const TempDir& dir, int threads) {
  const RunResult result = run(dir.path(), options_for(threads));
  Expectations e;
  e.threads = threads;
  expect_complete_run(result, dir.path(), e, true);
  expect_left_files(dir.path(), threads);
}

TEST(FullRun, TwoThreadsReplaceStaleScratchFiles) {
  TempDir dir;
  // Leftovers of another program, longer than the scratch files: none of
  // their content may survive into the files the run leaves.
  for (const char* name : {"data-x86-64-Linux.tmp", "data-x86-64-Linux", "data-x86-64-Linux-1.tmp",
                           "data-x86-64-Linux-0"})
    write_junk(dir.path() / name, 9000000);
  expect_real_run(dir, 2);
}

TEST(FullRun, ThreeThreadsOnTwoCores) {
  TempDir dir;
  expect_real_run(dir, 3);
}

TEST(FullDirectory, RunCompletesWithEveryLine) {
  if (!can_mount_tmpfs()) GTEST_SKIP() << "cannot mount a small tmpfs in a private mount namespace";
  TempDir dir;
  RunOptions options = options_for(2);
  // Room for the results file and one megabyte of scratch data: the
  // single-thread byte-wise write fills it, and every later write fails.
  options.tmpfs_options = "size=1m";
  const RunResult result = run(dir.path(), options);
  Expectations e;
  e.threads = 2;
  expect_complete_run(result, dir.path(), e, true);
  const auto scratch = fs::file_size(result.dir / "data-x86-64-Linux.tmp");
  EXPECT_GT(scratch, 0u);
  EXPECT_LT(scratch, 8388608u);
}

}  // namespace
}  // namespace e2e
