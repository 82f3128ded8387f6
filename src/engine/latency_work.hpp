// A latency block: the rate blocks' own bodies of src/phases (a file
// cycle, or the byte-wise write's puts and flushes), run with a hook that
// reads the clock between consecutive calls, so that the end of one call
// is the start of the next. The readings of a cycle are kept in a local
// array and go into the worker's histograms after its last call, never
// between two calls; nothing is allocated, locked or written out.
#pragma once

#include <cstdint>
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

// The step of the clock the latency blocks read: the smallest non-zero
// difference of two consecutive readings, over a few thousand of them
// (taken before the first block, untimed).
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
