// The latency blocks' timed loops: the shared bodies of src/phases
// (stream_file_cycle, descriptor_file_cycle, named_descriptor_file_cycle,
// write_bytes_bytewise) run with a hook that reads the clock between their
// calls. No file call is made here: a latency block makes exactly the
// calls of the rate blocks and the benchmark, in their order.
#include "engine/latency_work.hpp"

#include <time.h>

#include <algorithm>
#include <array>

#include "engine/test_rows.hpp"
#include "phases/cycles.hpp"
#include "phases/transfer_spans.hpp"

namespace engine {

namespace rl = results::latency;

namespace {

// CLOCK_MONOTONIC in nanoseconds, as omp_get_wtime reads it.
inline std::uint64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

std::uint64_t clock_step_from(std::span<const std::uint64_t> differences) {
  // Which differences under 4 us occur more than a few times: a
  // difference seen once or twice is an interruption, not the clock.
  constexpr std::size_t seen_below = 4096;
  std::array<std::uint32_t, seen_below> count{};
  std::uint64_t smallest_at_all = 0;
  for (std::uint64_t d : differences) {
    if (d == 0) continue;
    if (smallest_at_all == 0 || d < smallest_at_all) smallest_at_all = d;
    if (d < seen_below) count[d]++;
  }
  std::uint64_t step = 0, smallest = 0, run_start = 0, longest_run = 0;
  for (std::size_t d = 1; d < seen_below; d++) {
    if (count[d] <= 3) continue;
    if (smallest == 0) {
      smallest = run_start = d;
    } else if (count[d - 1] <= 3) {  // a new run
      if (step == 0 || d - run_start < step) step = d - run_start;
      run_start = d;
    }
    longest_run = std::max<std::uint64_t>(longest_run, d - run_start + 1);
  }
  if (smallest == 0) return smallest_at_all;
  if (step != 0) return step;
  return longest_run >= 3 ? 1 : smallest;
}

std::uint64_t clock_step_ns() {
  constexpr int readings = 4096;
  std::array<std::uint64_t, readings> differences{};
  std::uint64_t previous = now_ns();
  for (std::uint64_t& difference : differences) {
    const std::uint64_t reading = now_ns();
    difference = reading > previous ? reading - previous : 0;
    previous = reading;
  }
  return clock_step_from(differences);
}

namespace {

// The latency blocks' hook: a body's k-th reading into readings[k].
struct ReadClock {
  std::uint64_t* readings;
  void operator()(std::int64_t k) const { readings[k] = now_ns(); }
};

// count cycles of Calls calls, each made by cycle(hook) with a reading
// before its first call and after each; a cycle's readings go into the
// histograms h[0 .. Calls - 1] after its last call. first is the reading
// before the first cycle, last the final one.
template <int Calls, typename Cycle>
void cycle_latencies(std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                     std::uint64_t& last, Cycle cycle) {
  std::uint64_t t[Calls + 1];
  first = now_ns();
  last = first;
  for (std::int64_t i = 0; i < count; i++) {
    cycle(ReadClock{t});
    for (int c = 0; c < Calls; c++) h[c].add(t[c + 1] - t[c]);
    last = t[Calls];
  }
}

// The latency span's seconds and rate from its first and last readings.
BlockTiming timing_between(std::uint64_t first, std::uint64_t last, std::int64_t count) {
  BlockTiming t;
  t.start = static_cast<double>(first) * 1e-9;
  t.end = static_cast<double>(last) * 1e-9;
  t.seconds = static_cast<double>(last - first) * 1e-9;
  t.rate = t.seconds > 0 ? static_cast<double>(count) / t.seconds : 0;
  return t;
}

constexpr int row_calls(test_id test) { return test_row(test).calls.count; }

// The model's calls are the cycles' own, as many as a cycle makes.
static_assert(row_calls(test_stream_files) == stream_cycle_calls);
static_assert(row_calls(test_descriptor_files) == descriptor_cycle_calls);

}  // namespace

namespace steps {

BlockTiming stream_files_latencies(Worker& w, std::int64_t count) {
  std::uint64_t first = 0, last = 0;
  cycle_latencies<row_calls(test_stream_files)>(
      count, w.latency.get(), first, last,
      [&](ReadClock clock) { stream_file_cycle(w.out, w.in, w.name, clock); });
  return timing_between(first, last, count);
}

BlockTiming descriptor_files_latencies(Worker& w, std::int64_t count) {
  constexpr int calls = row_calls(test_descriptor_files);
  std::uint64_t first = 0, last = 0;
  if (w.thread < 0) {
    cycle_latencies<calls>(count, w.latency.get(), first, last,
                           [&](ReadClock clock) { descriptor_file_cycle(w.name, w.fd, clock); });
  } else {
    // A thread of the team formats its name in every cycle, as the rate
    // blocks do; before the first reading, as no call's part.
    cycle_latencies<calls>(count, w.latency.get(), first, last, [&](ReadClock clock) {
      named_descriptor_file_cycle(w.name, sizeof w.name, w.thread, w.fd, clock);
    });
  }
  return timing_between(first, last, count);
}

// The byte-wise write's readings, bytewise_readings puts at a time: the
// histogram of its one call is filled after each group's last put and
// flush.
BlockTiming bytewise_write_latencies(Worker& w, std::int64_t count) {
  static_assert(row_calls(test_bytewise_write) == 1);
  rl::Histogram& h = w.latency[0];
  std::uint64_t t[bytewise_readings + 1];
  const std::uint64_t first = now_ns();
  std::uint64_t last = first;
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t left = count - done;
    const int n = left < bytewise_readings ? static_cast<int>(left) : bytewise_readings;
    write_bytes_bytewise(w.out, n, ReadClock{t});
    for (int k = 0; k < n; k++) h.add(t[k + 1] - t[k]);
    last = t[n];
    done += n;
  }
  return timing_between(first, last, count);
}

}  // namespace steps

void ready_latency(Worker& worker, test_id test) {
  const auto calls = static_cast<std::size_t>(test_row(test).calls.count);
  if (!worker.latency) worker.latency = std::make_unique<rl::Histogram[]>(calls);
  for (std::size_t c = 0; c < calls; c++) worker.latency[c].clear();
}

BlockTiming timed_latency_block(Worker& w, test_id test, std::int64_t count) {
  const TestRow& row = test_row(test);
  return row.latency != nullptr ? row.latency(w, count) : BlockTiming{};
}

std::string_view failed_call(const Worker& w, test_id test) {
  const TestRow& row = test_row(test);
  return rl::calls[row.calls.first + (w.out_failed ? row.failed_output_call : row.failed_call)]
      .name;
}

}  // namespace engine
