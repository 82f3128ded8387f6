// What a latency block adds around its calls: one clock reading
// (CLOCK_MONOTONIC, as the blocks read it), and one histogram fill, in
// the fixed array of counts the blocks use and in Boost.Histogram with a
// logarithmic axis of the same resolution and dense 64-bit storage.
// "instructions.sh latency" counts each case's instructions per
// iteration; run alone, the times per iteration show what a reading costs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <boost/histogram.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "results/model/latency.hpp"

namespace {

constexpr std::int64_t iterations = 1000000;

// Times of a few microseconds, spread over a few hundred buckets, as a
// file cycle's calls are; the same sequence for every case.
std::vector<std::uint64_t> sample_times() {
  std::vector<std::uint64_t> times(4096);
  std::uint64_t x = 88172645463325252u;
  for (std::uint64_t& t : times) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    t = 1000 + x % 20000;
  }
  return times;
}

// The loop and the sample alone, what the other cases are counted against.
void baseline(benchmark::State& state) {
  const std::vector<std::uint64_t> times = sample_times();
  for (auto _ : state) {
    for (std::int64_t i = 0; i < iterations; i++) benchmark::DoNotOptimize(times[i & 4095]);
  }
  state.SetItemsProcessed(state.iterations() * iterations);
}

void clock_reading(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int64_t i = 0; i < iterations; i++) {
      timespec ts;
      clock_gettime(CLOCK_MONOTONIC, &ts);
      benchmark::DoNotOptimize(ts);
    }
  }
  state.SetItemsProcessed(state.iterations() * iterations);
}

void array_fill(benchmark::State& state) {
  const std::vector<std::uint64_t> times = sample_times();
  auto histogram = std::make_unique<results::latency::Histogram>();
  for (auto _ : state) {
    for (std::int64_t i = 0; i < iterations; i++) histogram->add(times[i & 4095]);
    benchmark::DoNotOptimize(histogram->cells.data());
  }
  state.SetItemsProcessed(state.iterations() * iterations);
}

void boost_fill(benchmark::State& state) {
  namespace bh = boost::histogram;
  const std::vector<std::uint64_t> times = sample_times();
  // 128 bins per power of two from 128 ns to 2^37 ns, as the array's.
  using axis = bh::axis::regular<double, bh::axis::transform::log>;
  auto histogram =
      bh::make_histogram_with(std::vector<std::uint64_t>(), axis(30 * 128, 128.0, 137438953472.0));
  for (auto _ : state) {
    for (std::int64_t i = 0; i < iterations; i++) histogram(static_cast<double>(times[i & 4095]));
    benchmark::DoNotOptimize(histogram.at(0));
  }
  state.SetItemsProcessed(state.iterations() * iterations);
}

}  // namespace

BENCHMARK(baseline)->Name("latency_baseline")->Iterations(1);
BENCHMARK(clock_reading)->Name("latency_clock_reading")->Iterations(1);
BENCHMARK(array_fill)->Name("latency_array_fill")->Iterations(1);
BENCHMARK(boost_fill)->Name("latency_boost_fill")->Iterations(1);
