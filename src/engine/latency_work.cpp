// The latency blocks' timed loops: the shared bodies of src/phases
// (stream_file_cycle, descriptor_file_cycle, named_descriptor_file_cycle,
// write_bytes_bytewise) run with a hook that reads the clock between their
// calls. No file call is made here: a latency block makes exactly the
// calls of the rate blocks and the benchmark, in their order.
#include "engine/latency_work.hpp"

#include <time.h>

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

double seconds_between(std::uint64_t first, std::uint64_t last) {
  return static_cast<double>(last - first) * 1e-9;
}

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

void stream_latencies(Worker& w, std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                      std::uint64_t& last) {
  cycle_latencies<5>(count, h, first, last,
                     [&](ReadClock clock) { stream_file_cycle(w.out, w.in, w.name, clock); });
}

void descriptor_latencies(Worker& w, std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                          std::uint64_t& last) {
  if (w.thread < 0) {
    cycle_latencies<3>(count, h, first, last,
                       [&](ReadClock clock) { descriptor_file_cycle(w.name, w.fd, clock); });
  } else {
    // A thread of the team formats its name in every cycle, as the rate
    // blocks do; before the first reading, as no call's part.
    cycle_latencies<3>(count, h, first, last, [&](ReadClock clock) {
      named_descriptor_file_cycle(w.name, sizeof w.name, w.thread, w.fd, clock);
    });
  }
}

// The byte-wise write's readings, bytewise_readings puts at a time: the
// histogram is filled after each group's last put and flush.
void bytewise_latencies(Worker& w, std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                        std::uint64_t& last) {
  std::uint64_t t[bytewise_readings + 1];
  first = now_ns();
  last = first;
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t left = count - done;
    const int n = left < bytewise_readings ? static_cast<int>(left) : bytewise_readings;
    write_bytes_bytewise(w.out, n, ReadClock{t});
    for (int k = 0; k < n; k++) h[0].add(t[k + 1] - t[k]);
    last = t[n];
    done += n;
  }
}

}  // namespace

bool has_latency(test_id test) {
  return test == test_stream_files || test == test_descriptor_files || test == test_bytewise_write;
}

void ready_latency(Worker& worker, results::Test test) {
  const std::size_t calls = rl::calls_of(test).size();
  if (!worker.latency) worker.latency = std::make_unique<rl::Histogram[]>(calls);
  for (std::size_t c = 0; c < calls; c++) worker.latency[c].clear();
}

BlockTiming timed_latency_block(Worker& w, test_id test, std::int64_t count) {
  BlockTiming t;
  std::uint64_t first = 0, last = 0;
  switch (test) {
    case test_stream_files:
      stream_latencies(w, count, w.latency.get(), first, last);
      break;
    case test_descriptor_files:
      descriptor_latencies(w, count, w.latency.get(), first, last);
      break;
    case test_bytewise_write:
      bytewise_latencies(w, count, w.latency.get(), first, last);
      break;
    default:
      return t;
  }
  t.seconds = seconds_between(first, last);
  t.rate = t.seconds > 0 ? static_cast<double>(count) / t.seconds : 0;
  return t;
}

const char* failed_call(const Worker& w, test_id test) {
  switch (test) {
    case test_stream_files:
      return w.out_failed ? "open-output" : "open-input";
    case test_descriptor_files:
      return "open";
    default:
      return "put-flush";
  }
}

}  // namespace engine
