// One thread's block steps on real failing conditions: what stands in the
// way of an untimed step (a directory where the file to open or rewrite
// goes, a copy that cannot be removed, no file to read) fails the block as
// that step, errno's text told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "../common/files.hpp"
#include "engine/block_work.hpp"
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

}  // namespace
