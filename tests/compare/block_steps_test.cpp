// One thread's block steps on real failing conditions: what stands in the
// way of an untimed step (a directory where the file to open or rewrite
// goes, a copy that cannot be removed, no file to read) fails the block as
// that step, errno's text told; a directory made append-only lets a file
// cycle create its file but not remove it, and the check after the block
// fails it as its remove, rate and latency blocks alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "../common/files.hpp"
#include "engine/block_work.hpp"
#include "engine/latency_work.hpp"
#include "engine/test_rows.hpp"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The current directory changed to dir for the object's life: the
// workers' names are relative to it, as in a block.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : back_(::open(".", O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;
  }
  ~InDirectory() {
    EXPECT_EQ(::fchdir(back_), 0);
    ::close(back_);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  int back_;
};

// chattr's flag (+a, -a) set on dir; false when it cannot be.
bool chattr(const char* flag, const fs::path& dir) {
  return std::system(
             ("chattr " + std::string(flag) + " '" + dir.string() + "' 2>/dev/null").c_str()) == 0;
}

TEST(BlockSteps, AnUntimedStepThatFailsIsToldAsThatStep) {
  enum class Plant { nothing, directory_at_name, full_directory_at_copy };
  struct Case {
    test_id test;
    Plant plant;
    test_outcome outcome;
    const char* told;
  } cases[] = {
      {test_bytewise_write, Plant::directory_at_name, outcome_not_opened,
       "the untimed open before the block: a file could not be created or opened: Is a "
       "directory"},
      {test_bytewise_read, Plant::nothing, outcome_not_opened,
       "the untimed open before the block: a file could not be created or opened: No such file "
       "or directory"},
      {test_bulk_read, Plant::directory_at_name, outcome_write_failed,
       "the untimed rewrite of the file to read before the block: a write failed or came up "
       "short: Is a directory"},
      {test_bulk_write, Plant::full_directory_at_copy, outcome_not_run,
       "the untimed remove before the block: data-x86-64-Linux could not be removed: Directory "
       "not empty"},
  };
  for (const Case& c : cases) {
    test_support::TempDir temp{"block-steps"};
    Worker worker(-1);
    if (test_row(c.test).needs_buffer) worker.buffer = make_fill_buffer();
    if (c.plant == Plant::directory_at_name) fs::create_directory(temp.path() / worker.name);
    if (c.plant == Plant::full_directory_at_copy) {
      fs::create_directory(temp.path() / worker.copy);
      std::ofstream(temp.path() / worker.copy / "kept") << "x";
    }
    InDirectory in(temp.path());
    EXPECT_EQ(ready_block(worker, c.test), c.outcome) << c.told;
    ASSERT_NE(worker.failure.step, nullptr) << c.told;
    EXPECT_EQ(step_failure_text(worker.failure), c.told);
    tidy(worker, c.test);
  }
}

// Each file-cycle test's blocks, rate and latency, in a directory as it
// is (they are measured, nothing said) and made append-only (the last
// remove failed: the block fails as that call).
TEST(BlockSteps, ACycleWhoseRemoveFailedFailsItsBlockAsThatCall) {
  test_support::TempDir temp{"block-steps"};
  const fs::path dir = temp.path() / "append-only";
  fs::create_directory(dir);
  if (!chattr("+a", dir) || !chattr("-a", dir)) {
    GTEST_SKIP() << "needs chattr +a (root, a file system that keeps it)";
  }
  for (test_id test : {test_stream_files, test_descriptor_files}) {
    for (bool latency : {false, true}) {
      for (bool removable : {true, false}) {
        const std::string which = std::string(results::test_name(test_row(test).words)) +
                                  (latency ? " latency" : " rate") +
                                  (removable ? " removable" : " append-only");
        if (!removable) {
          ASSERT_TRUE(chattr("+a", dir));
        }
        Worker worker(-1);
        BlockTiming t;
        {
          InDirectory in(dir);
          ASSERT_EQ(ready_block(worker, test), outcome_measured) << which;
          if (latency) ready_latency(worker, test);
          t = latency ? timed_latency_block(worker, test, 3) : timed_block(worker, test, 3);
          finish_block(worker, test, t);
        }
        if (!removable) {
          EXPECT_TRUE(chattr("-a", dir));
        }
        if (removable) {
          EXPECT_EQ(t.outcome, outcome_measured) << which;
          EXPECT_EQ(worker.failure.step, nullptr) << which;
        } else {
          EXPECT_NE(t.outcome, outcome_measured) << which;
          ASSERT_NE(worker.failure.step, nullptr) << which;
          EXPECT_EQ(step_failure_text(worker.failure),
                    "remove: data-x86-64-Linux.tmp still stood after the block: its last remove "
                    "failed")
              << which;
        }
        fs::remove(dir / worker.name);
      }
    }
  }
}

}  // namespace
