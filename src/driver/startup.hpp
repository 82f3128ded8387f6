// Start-up steps of the run: the thread count and the results-file name.
#pragma once

#include <cstdint>
#include <ostream>

// The thread count the benchmark uses for a runtime maximum of m: m itself
// up to 128, else 128.
std::int32_t cap_threads(std::int32_t m);

// The thread count asked for: the runtime's maximum, unless OMP_NUM_THREADS
// (num_threads, may be null) names a count too large for the runtime's int,
// which then reports it wrapped (-1 for 4294967295, 0 for 4294967296). An
// overflowed request is a request above every cap.
std::int64_t requested_threads(std::int32_t runtime_maximum, const char* num_threads);

// The team that really runs every region: the request capped at 128 (an
// overflowed request counts as above it), then at the runtime's thread
// limit.
std::int32_t team_size(std::int64_t requested, std::int64_t thread_limit);

// Reads the requested thread count into threads_f, and the team size into
// threads; makes that the fixed team size of every later parallel region
// (dynamic adjustment off, so the runtime cannot shrink a team).
void configure_threads();

// Names the results file from the current local time and zone.
void name_results_file();
