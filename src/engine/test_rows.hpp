// The six tests of the paired blocks, one row each in the order of
// test_id: everything the engine does differently from one test to
// another is in its row, and the engine's functions (block_work,
// latency_work, block_runner, budget) read the row instead of naming
// tests. A new test is a row here and its steps; when it times calls,
// their names are the model's (results/model/latency.hpp), which the
// reader and the writers of latency.csv use too.
#pragma once

#include <cstdint>
#include <iterator>
#include <limits>

#include "common/tests.hpp"
#include "common/workload.hpp"
#include "engine/block_work.hpp"
#include "engine/latency_work.hpp"
#include "engine/test_steps.hpp"
#include "results/model/latency.hpp"

namespace engine {

// A test's calls in results::latency::calls: the index of the first and
// how many follow it (0: it times none).
struct TimedCalls {
  int first = 0;
  int count = 0;
};

// The calls the model lists for a test, which lie together in its list.
constexpr TimedCalls calls_in_model(results::Test test) {
  TimedCalls found;
  for (int c = 0; c < results::latency::call_count; c++) {
    if (results::latency::calls[c].test != test ||
        results::latency::calls[c].kind != results::latency::CallKind::timed)
      continue;
    if (found.count == 0) found.first = c;
    found.count++;
  }
  return found;
}

struct TestRow {
  test_id id;
  results::Test words;        // as the summary, blocks.csv and latency.csv name it
  bool needs_buffer = false;  // file_length fill bytes per worker
  bool bulk = false;          // moves the whole file once a block: no count to scale
  bool writes_copy = false;   // a copy besides the scratch file, for tidy to remove
  // The largest count of a block: the file's length for the tests that
  // stay within one file.
  std::int64_t largest_count = file_length;
  // In each round's directory before its blocks; null: nothing to make.
  bool (*prepare)(Worker&) = nullptr;
  // Whole files (file_length bytes) each worker writes untimed: in
  // prepare, once a round in each directory, and in ready, before every
  // block. The budget counts them (budget.hpp).
  int files_prepared_per_round = 0;
  int files_written_per_block = 0;
  // Untimed, before the span; null: nothing to do.
  test_outcome (*ready)(Worker&) = nullptr;
  // The rate block's timed span, count iterations.
  BlockTiming (*timed)(Worker&, std::int64_t count) = nullptr;
  // Untimed, after the span: the outcome, and what ready opened closed.
  test_outcome (*finish)(Worker&) = nullptr;
  // The latency block's timed span; null: the test has no latency figures.
  BlockTiming (*latency)(Worker&, std::int64_t count) = nullptr;
  TimedCalls calls{};  // the calls the latency span times, in their order
  // The call (counted from calls.first) that a failed latency block
  // points at: the first that can have failed, when the output stream
  // ended failed and when it did not.
  int failed_output_call = 0;
  int failed_call = 0;
  // The call (counted from calls.first) with which every file cycle
  // removes the scratch file by name, checked after each block, rate and
  // latency alike, by the name no longer standing; -1: the test's blocks
  // end with no such remove.
  int removing_call = -1;
};

inline constexpr std::int64_t unbounded_count = std::numeric_limits<std::int32_t>::max();

inline constexpr TestRow test_rows[] = {
    {.id = test_stream_files,
     .words = results::Test::files_streams,
     .largest_count = unbounded_count,
     .timed = steps::time_stream_files,
     .finish = steps::stream_files_outcome,
     .latency = steps::stream_files_latencies,
     .calls = calls_in_model(results::Test::files_streams),
     .failed_output_call = 0,  // open-output
     .failed_call = 1,         // open-input
     .removing_call = 4},      // remove
    {.id = test_descriptor_files,
     .words = results::Test::files_descriptors,
     .largest_count = unbounded_count,
     .timed = steps::time_descriptor_files,
     .finish = steps::descriptor_files_outcome,
     .latency = steps::descriptor_files_latencies,
     .calls = calls_in_model(results::Test::files_descriptors),  // open
     .removing_call = 2},                                        // remove
    {.id = test_bytewise_write,
     .words = results::Test::bytewise_write,
     .ready = steps::open_bytewise_write,
     .timed = steps::time_bytewise_write,
     .finish = steps::close_bytewise_write,
     .latency = steps::bytewise_write_latencies,
     .calls = calls_in_model(results::Test::bytewise_write)},  // put-flush
    {.id = test_bytewise_read,
     .words = results::Test::bytewise_read,
     .needs_buffer = true,
     .prepare = steps::make_file_to_read,
     .files_prepared_per_round = 1,
     .ready = steps::open_bytewise_read,
     .timed = steps::time_bytewise_read,
     .finish = steps::close_bytewise_read},
    {.id = test_bulk_read,
     .words = results::Test::bulk_read,
     .needs_buffer = true,
     .bulk = true,
     // The file is written anew before every block, in ready.
     .files_written_per_block = 1,
     .ready = steps::write_and_open_bulk_read,
     .timed = steps::time_bulk_read,
     .finish = steps::close_bulk_read},
    {.id = test_bulk_write,
     .words = results::Test::bulk_write,
     .needs_buffer = true,
     .bulk = true,
     .writes_copy = true,
     .ready = steps::remove_copy_before_write,
     .timed = steps::time_bulk_write,
     .finish = steps::close_bulk_write},
};

constexpr const TestRow& test_row(test_id test) { return test_rows[test]; }

// Whether the test moves the whole file once a block (no count to scale).
constexpr bool is_bulk(test_id test) { return test_row(test).bulk; }

// Whether the test has latency figures.
constexpr bool has_latency(test_id test) { return test_row(test).calls.count != 0; }

// What the rows must hold together with the model, checked as the engine
// is compiled: every test at its place; the tests that time calls are the
// model's latency tests in its order, each with all the model's calls of
// its test and none of another's, and failures that point at one of them;
// a cycle's remove is the model's "remove" of its test.
// (Whether the steps are set is a test's to check: a function's address
// is no constant under the sanitizers.)
consteval bool rows_agree_with_model() {
  if (std::size(test_rows) != test_count) return false;
  std::size_t timing = 0;
  for (int t = 0; t < test_count; t++) {
    const TestRow& row = test_rows[t];
    if (row.id != t) return false;
    const TimedCalls model = calls_in_model(row.words);
    if (row.calls.count == 0) {
      if (row.removing_call >= 0) return false;  // a remove the model does not list
      continue;
    }
    if (timing >= std::size(results::latency::latency_tests) ||
        results::latency::latency_tests[timing++] != row.words)
      return false;
    if (row.calls.count == 0 || row.calls.first != model.first || row.calls.count != model.count)
      return false;
    for (int c = row.calls.first; c < row.calls.first + row.calls.count; c++) {
      if (results::latency::calls[c].test != row.words) return false;
    }
    if (row.failed_output_call >= row.calls.count || row.failed_call >= row.calls.count)
      return false;
    if (row.removing_call >= row.calls.count ||
        (row.removing_call >= 0 &&
         results::latency::calls[row.calls.first + row.removing_call].name != "remove"))
      return false;
  }
  return timing == std::size(results::latency::latency_tests);
}
static_assert(rows_agree_with_model());

}  // namespace engine
