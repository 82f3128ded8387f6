// The latency blocks' timed loops. Each repeats the calls of its shared
// body in src/phases (stream_file_cycle, descriptor_file_cycle, put_flush)
// in the same order, with a clock reading between them.
#include "engine/latency_work.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "phases/cycles.hpp"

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

void stream_latencies(Worker& w, std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                      std::uint64_t& last) {
  std::uint64_t t[6];
  first = now_ns();
  last = first;
  for (std::int64_t i = 0; i < count; i++) {
    t[0] = now_ns();
    w.out.open(w.name, std::ios::out | std::ios::binary);
    t[1] = now_ns();
    w.in.open(w.name, std::ios::in | std::ios::binary);
    t[2] = now_ns();
    w.in.close();
    t[3] = now_ns();
    w.out.close();
    t[4] = now_ns();
    std::remove(w.name);
    t[5] = now_ns();
    for (int c = 0; c < 5; c++) h[c].add(t[c + 1] - t[c]);
    last = t[5];
  }
}

void descriptor_latencies(Worker& w, std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                          std::uint64_t& last) {
  std::uint64_t t[4];
  first = now_ns();
  last = first;
  for (std::int64_t i = 0; i < count; i++) {
    // A thread of the team formats its name in every cycle, as the rate
    // blocks do; before the first reading, as no call's part.
    if (w.thread >= 0)
      std::snprintf(w.name, sizeof w.name, "%s%d%s", thread_stem, w.thread, thread_extension);
    t[0] = now_ns();
    w.fd = open(w.name, O_RDWR | O_CREAT, 0777);
    t[1] = now_ns();
    close(w.fd);
    t[2] = now_ns();
    std::remove(w.name);
    t[3] = now_ns();
    for (int c = 0; c < 3; c++) h[c].add(t[c + 1] - t[c]);
    last = t[3];
  }
}

void bytewise_latencies(Worker& w, std::int64_t count, rl::Histogram* h, std::uint64_t& first,
                        std::uint64_t& last) {
  std::uint64_t t[bytewise_readings + 1];
  first = now_ns();
  last = first;
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t left = count - done;
    const int n = left < bytewise_readings ? static_cast<int>(left) : bytewise_readings;
    t[0] = now_ns();
    for (int k = 0; k < n; k++) {
      put_flush(w.out);
      t[k + 1] = now_ns();
    }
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
