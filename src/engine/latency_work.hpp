// A latency block: the rate blocks' own bodies of src/phases (a file
// cycle, or the byte-wise write's puts and flushes), run with a hook that
// reads the clock between consecutive calls, so that the end of one call
// is the start of the next. The readings of a cycle are kept in a local
// array and go into the worker's histograms after its last call, never
// between two calls; nothing is allocated, locked or written out.
#pragma once

#include <cstdint>

#include "engine/block_work.hpp"
#include "results/model/latency.hpp"

namespace engine {

// The byte-wise write's readings are taken this many puts at a time.
inline constexpr int bytewise_readings = 64;

// Whether the test has latency figures: the file cycles and the
// byte-wise write.
bool has_latency(test_id test);

// Gives the worker one histogram per call of the test, empty.
void ready_latency(Worker& worker, results::Test test);

// count cycles (or bytes) timed call by call into the worker's
// histograms, in the current directory; seconds is the span from the
// first reading to the last, rate count / seconds. Its untimed steps are
// the rate block's: ready_block before it, finish_block after.
BlockTiming timed_latency_block(Worker& worker, test_id test, std::int64_t count);

// The call a failed latency block points at, from finish_block's outcome
// and the streams' state: the first that can have failed.
const char* failed_call(const Worker& worker, test_id test);

}  // namespace engine
