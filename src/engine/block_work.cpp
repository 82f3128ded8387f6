// The steps of a block read from the test's row; the test's own work is
// in its steps (test_steps.cpp), the streams' state kept and cleared here
// for every test alike.
#include "engine/block_work.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_names.hpp"
#include "common/workload.hpp"
#include "engine/test_rows.hpp"
#include "phases/cycles.hpp"

namespace engine {

std::shared_ptr<char[]> make_fill_buffer() {
  // Filled once below, so not value-initialised first.
  std::shared_ptr<char[]> buffer(new char[static_cast<std::size_t>(file_length)]);
  std::memset(buffer.get(), fill_byte, static_cast<std::size_t>(file_length));
  return buffer;
}

Worker::Worker(int thread_number) : thread(thread_number) {
  if (thread < 0) {
    std::snprintf(name, sizeof name, "%s", scratch_name);
    std::snprintf(copy, sizeof copy, "%s", copy_name);
  } else {
    std::snprintf(name, sizeof name, "%s%d%s", thread_stem, thread, thread_extension);
    std::snprintf(copy, sizeof copy, "%s%d", thread_stem, thread);
  }
}

bool prepare(Worker& worker, test_id test) {
  const TestRow& row = test_row(test);
  return row.prepare == nullptr || row.prepare(worker);
}

test_outcome ready_block(Worker& w, test_id test) {
  const TestRow& row = test_row(test);
  w.failure = {};
  return row.ready == nullptr ? outcome_measured : row.ready(w);
}

BlockTiming timed_block(Worker& w, test_id test, std::int64_t count) {
  return test_row(test).timed(w, count);
}

namespace {

// A file cycle ends with a remove of the scratch file's name, so the name
// standing after the block means that the block's last remove failed:
// the block then fails with that call, which no stream's or descriptor's
// state can tell. Looked for relative to the current directory, the
// block's, without following a link.
test_outcome check_name_removed(Worker& w, const TestRow& row) {
  struct stat found;
  if (::fstatat(AT_FDCWD, w.name, &found, AT_SYMLINK_NOFOLLOW) == 0) {
    w.failure = {results::latency::calls[row.calls.first + row.removing_call].name.data(),
                 std::string(w.name) + " still stood after the block: its last remove failed", 0};
    return outcome_not_run;
  }
  if (errno == ENOENT) return outcome_measured;
  w.failure = {"the untimed check after the block",
               std::string(w.name) + " could not be looked for", errno};
  return outcome_not_run;
}

}  // namespace

void finish_block(Worker& w, test_id test, BlockTiming& t) {
  const TestRow& row = test_row(test);
  t.outcome = row.finish(w);
  if (t.outcome == outcome_measured && row.removing_call >= 0) {
    t.outcome = check_name_removed(w, row);
  }
  w.out_failed = w.out.fail();
  w.in_failed = w.in.fail();
  w.in.clear();
  w.out.clear();
}

BlockTiming run_block(Worker& w, test_id test, std::int64_t count) {
  if (const test_outcome ready = ready_block(w, test); ready != outcome_measured) {
    BlockTiming failed;
    failed.outcome = ready;
    return failed;
  }
  BlockTiming t = timed_block(w, test, count);
  finish_block(w, test, t);
  return t;
}

void tidy(Worker& worker, test_id test) {
  if (worker.out.is_open()) worker.out.close();
  if (worker.in.is_open()) worker.in.close();
  worker.out.clear();
  worker.in.clear();
  std::remove(worker.name);
  if (test_row(test).writes_copy) std::remove(worker.copy);
}

const char* outcome_text(test_outcome outcome) {
  switch (outcome) {
    case outcome_not_opened:
      return "a file could not be created or opened";
    case outcome_write_failed:
      return "a write failed or came up short";
    case outcome_read_failed:
      return "a read failed or came up short";
    case outcome_wrong_size:
      return "the file to read did not hold its full length";
    case outcome_no_data:
      return "there was nothing to write";
    case outcome_no_memory:
      return "the read's buffer could not be allocated";
    default:
      return "its calls failed";
  }
}

std::string step_failure_text(const StepFailure& failure) {
  std::string text = std::string(failure.step) + ": " + failure.what;
  if (failure.error != 0) text += std::string(": ") + std::strerror(failure.error);
  return text;
}

}  // namespace engine
