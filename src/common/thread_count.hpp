// The team every parallel region of the benchmark runs with, worked out in
// one place: by the benchmark from what its OpenMP runtime reports, and by
// a program that starts the benchmark (the comparison's room check) from
// the environment the benchmark will get.
#pragma once

#include <cstdint>

// At most this many threads run a region, whatever is asked.
inline constexpr std::int32_t max_team = 128;

// The thread count asked for and the team that really runs.
struct thread_count {
  std::int64_t requested = 0;  // before the cap; above every cap when it overflowed
  std::int32_t team = 1;       // 1 to max_team
};

// The thread count asked for: the runtime's maximum, unless OMP_NUM_THREADS
// (num_threads, may be null) names a count too large for the runtime's int,
// which then reports it wrapped (-1 for 4294967295, 0 for 4294967296). An
// overflowed request is a request above every cap.
std::int64_t requested_threads(std::int32_t runtime_maximum, const char* num_threads);

// The team that really runs every region: the request capped at max_team
// (an overflowed request counts as above it), then at the runtime's thread
// limit (below 1: no limit).
std::int32_t team_size(std::int64_t requested, std::int64_t thread_limit);

// Both, from the runtime's maximum and thread limit and OMP_NUM_THREADS.
thread_count count_threads(std::int32_t runtime_maximum, const char* num_threads,
                           std::int64_t thread_limit);

// The same for a benchmark started with OMP_NUM_THREADS num_threads and
// OMP_THREAD_LIMIT thread_limit (either may be null) on a machine with this
// many processors, as its OpenMP runtime (libgomp) reads them: the first
// count of OMP_NUM_THREADS, else the processors; a thread limit of 1 or
// more, anything else being no limit.
thread_count expected_thread_count(const char* num_threads, const char* thread_limit,
                                   long processors);
