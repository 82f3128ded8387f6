// One thread's part of one block: the files a test needs made or opened
// beforehand, the timed calls, and the check of how they went afterwards.
// The timed part holds exactly the benchmark's loop bodies, timed as the
// benchmark times its spans; everything else happens outside it.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "common/tests.hpp"
#include "results/model/latency.hpp"

namespace engine {

// What made a block fail that its outcome alone does not tell, for the
// message: an untimed step before or after the span (the open before it,
// the rewrite of the file to read, a copy's remove), or a timed call whose
// failure shows only afterwards (the cycles' last remove). Set by the step
// that found it, cleared as every block begins.
struct StepFailure {
  const char* step = nullptr;  // the step or call the message names; null: none failed
  std::string what;            // what went wrong
  int error = 0;               // errno the step left; 0: not known
};

// A thread's streams, names and buffer, used in every directory (a block
// runs in its directory's subdirectory, the names being relative). thread is -1 for
// the single-thread scope (the benchmark's single-thread names), else the
// thread's number (its own names, as each thread of the benchmark's team).
// Aligned to a cache line, so that no two threads' workers share one: the
// streams' state changes in every cycle.
struct alignas(64) Worker {
  explicit Worker(int thread);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  int thread;
  char name[64];  // the scratch file
  char copy[64];  // the bulk write's copy
  std::ofstream out;
  std::ifstream in;
  int fd = -1;
  char byte = 0;
  std::int64_t size = 0;
  // file_length fill bytes for the reads and the bulk write, so that both
  // members of a pair read into and write from the same memory.
  std::shared_ptr<char[]> buffer;
  // How the streams stood after the block's calls, before finish_block
  // cleared them for the next block: which call failed, for the message.
  bool out_failed = false;
  bool in_failed = false;
  StepFailure failure;
  // In a latency block, one histogram per call of the test.
  std::unique_ptr<results::latency::Histogram[]> latency;
};

struct BlockTiming {
  double start = 0;  // omp_get_wtime() before the span's first call
  double end = 0;    // and after its last
  double seconds = 0;
  double rate = 0;  // count / seconds
  test_outcome outcome = outcome_not_run;
};

// A buffer of file_length fill bytes.
std::shared_ptr<char[]> make_fill_buffer();

// Makes what the test's blocks need in the current directory (its row's
// preparation: the scratch file filled to its full length for the
// byte-wise read). False when the file could not be made. The worker's
// buffer must be set for the tests that need it.
bool prepare(Worker& worker, test_id test);

// A block in three steps, so that a team's untimed work all lies outside
// every thread's timed span, each the step of the test's row
// (test_rows.hpp): ready_block does the untimed work before the span
// (opens the file, writes anew the file a bulk read reads, removes the
// copy a bulk write makes) and returns outcome_measured when the block
// can run, else the worker's failure names the step; timed_block runs the
// timed span alone, count iterations (file cycles or bytes; the bulk tests
// move the whole file once); finish_block checks how its calls went,
// closes what ready_block opened and removes the copy a bulk write made,
// checks that a file cycle's last remove took its name away, and keeps
// the streams' state for the message before clearing it.
test_outcome ready_block(Worker& worker, test_id test);
BlockTiming timed_block(Worker& worker, test_id test, std::int64_t count);
void finish_block(Worker& worker, test_id test, BlockTiming& timing);

// The three steps in turn, for one thread, in the current directory.
BlockTiming run_block(Worker& worker, test_id test, std::int64_t count);

// Removes the test's files from the current directory.
void tidy(Worker& worker, test_id test);

// What an outcome other than measured means, for the message.
const char* outcome_text(test_outcome outcome);

// A step's failure as the message tells it: "step: what", with errno's
// text after when it is known.
std::string step_failure_text(const StepFailure& failure);

}  // namespace engine
