// A latency block: the rate blocks' own bodies of src/phases (a file
// cycle, or the byte-wise write's puts and flushes), run with a hook that
// reads the clock between consecutive calls, so that the end of one call
// is the start of the next. The readings of a cycle are kept in a local
// array and go into the worker's histograms after its last call, never
// between two calls; nothing is allocated, locked or written out.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/tests.hpp"
#include "engine/block_work.hpp"

namespace engine {

// The byte-wise write's readings are taken this many puts at a time.
inline constexpr int bytewise_readings = 64;

// Gives the worker one histogram per call of the test, empty.
void ready_latency(Worker& worker, test_id test);

// count cycles (or bytes) timed call by call into the worker's
// histograms, in the current directory; seconds is the span from the
// first reading to the last, rate count / seconds. Its untimed steps are
// the rate block's: ready_block before it, finish_block after.
BlockTiming timed_latency_block(Worker& worker, test_id test, std::int64_t count);

// The step of a clock from differences of its consecutive readings. The
// smallest difference is at least what one reading costs, not the step:
// here readings differ by 20, 21, 30 or 31 ns, a clock moving in steps of
// 10 ns read in some 25 ns, with a nanosecond of rounding. So the
// differences seen more than a few times are taken in runs of
// consecutive nanoseconds (20-21, 30-31), and the step is the smallest
// distance between the starts of two runs; a clock of a nanosecond gives
// one long run (step 1); one that shows a single run of a nanosecond or
// two is as coarse as its reading, its step the smallest difference. 0
// for a clock that never moved.
std::uint64_t clock_step_from(std::span<const std::uint64_t> differences);

// The step of the clock the latency blocks read, from a few thousand
// consecutive readings taken before the first block, untimed.
std::uint64_t clock_step_ns();

// The call a failed latency block points at, from finish_block's outcome
// and the streams' state: the first that can have failed, as the model
// names it.
std::string_view failed_call(const Worker& worker, test_id test);

namespace steps {

// The latency spans of the tests that time their calls, which their rows
// point at.
BlockTiming stream_files_latencies(Worker& w, std::int64_t count);
BlockTiming descriptor_files_latencies(Worker& w, std::int64_t count);
BlockTiming bytewise_write_latencies(Worker& w, std::int64_t count);

}  // namespace steps

}  // namespace engine
