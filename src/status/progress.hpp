// Which test is running, since when, who runs it, and how many threads of
// a team (or processes of an MPI job) have finished its spans. The run
// stores these between spans (and each thread bumps its counter after its
// span's end time is read); the live status line's process reads them.
// They are atomics of their own, apart from the timing families, which
// only the measuring threads touch.
#pragma once

#include <cstdint>

#include "common/tests.hpp"

// What the run is doing now, as the status line names it.
enum progress_test : std::uint8_t {
  progress_idle,              // between tests: no line is drawn
  progress_stream_files,      // file handling through streams
  progress_descriptor_files,  // file handling through descriptors
  progress_bytewise_write,    // single thread: the byte-wise write
  progress_bytewise_read,     // single thread: the byte-wise read
  progress_bulk_read,         // single thread: the bulk read
  progress_bulk_write,        // single thread: the bulk write
  progress_bytewise,          // a team: every thread writes, then reads, byte by byte
  progress_bulk,              // a team: every thread reads, then writes, in one call
  progress_test_count
};

// Who runs the test: the benchmark's threads, or the MPI program's
// processes, as process 0 sees them.
enum progress_runners : std::uint8_t { progress_threads, progress_processes };

// One reading of the progress, as the status line's process sees it.
struct progress_snapshot {
  progress_test test = progress_idle;
  progress_runners runners = progress_threads;
  // Threads of the team, 0 on the single thread; or processes running the
  // test together, 0 for process 0 alone.
  std::int32_t team = 0;
  std::int64_t started_ns = 0;   // progress_clock_ns() when the test began
  std::int32_t first_done = 0;   // team threads past their first span
  std::int32_t second_done = 0;  // team threads past their second span
};

// Moves the progress words into memory shared with the children forked
// after this call, so that a child can read them; false when no such
// memory can be had (the words then stay where they were). Called before
// any test begins.
bool progress_share_with_children();

// A steady clock in nanoseconds (unrelated to the spans' wall clock).
std::int64_t progress_clock_ns();

// Marks the start of a test: its counters at zero, the clock read now.
// team is 0 for the single-thread tests, else the team's thread count; or,
// with progress_processes, 0 for process 0 alone, else the processes that
// run the test together (at most 2^23 - 1 are told).
void progress_begin(progress_test test, std::int32_t team,
                    progress_runners runners = progress_threads);

// Marks that no test is running.
void progress_end();

// Called by a team thread after its span number span (0 or 1) has ended;
// by process 0 after its own span in a test all processes run.
void progress_span_done(int span);

// The single-thread progress of one of the six tests, which the MPI
// program's processes run one span each.
progress_test progress_of(test_id test);

// The progress stored last.
progress_snapshot progress_now();
