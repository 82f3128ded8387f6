// Whole timed spans, as each program runs them and written out plainly,
// for bench/instructions.sh: what a span costs beyond its named calls is
// the difference of the two counts. Every case runs once, in a fresh
// directory holding the full 8 MiB scratch file where a span reads it.
//   single_*  the benchmark's single-thread test (its report lines go to a
//             stream that discards them; cout is sent to /dev/null by the
//             script);
//   mpi_*     the MPI program's span of one process, from its entry point;
//   *_plain   the calls the span is specified to make, nothing else.
#include <benchmark/benchmark.h>

#include <fstream>
#include <new>
#include <ostream>
#include <string>

#include "fresh_directory.hpp"
#include "phases/single/single.hpp"
#include "state/state.hpp"
#ifdef ULVANE_YELB_BENCH_MPI
#include "mpi/spans.hpp"
#endif

namespace {

constexpr std::int64_t length = 8388608;
constexpr std::int64_t half = length / 2;

// A sink that keeps nothing: the report lines of a test that the case runs.
std::ostream& discarded() {
  static std::ofstream nowhere;  // never opened: every write fails at once
  return nowhere;
}

void plain_bytewise_write(const char* name) {
  std::ofstream out;
  out.open(name, std::ios::out | std::ios::binary);
  for (std::int64_t i = 0; i < length; i++) {
    out.put(0x0B);
    out.flush();
  }
  out.seekp(0);
  out.seekp(half);
  for (std::int64_t i = 0; i < half; i++) {
    out.put(0x0B);
    out.flush();
  }
}

void plain_bytewise_read(const char* name) {
  std::ifstream in;
  char c;
  in.open(name, std::ios::in | std::ios::binary);
  in.seekg(0);
  while (in.good()) {
    in.get(c);
    in.sync();
  }
  in.clear();
  in.seekg(0);
  in.seekg(half);
  for (std::int64_t i = 0; i < half; i++) {
    in.get(c);
    in.sync();
  }
  benchmark::DoNotOptimize(c);
}

void plain_bulk(const char* name, const char* copy) {
  std::ifstream in;
  in.open(name, std::ios::in | std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::int64_t size = in.tellg();
  in.seekg(0);
  char* data = new (std::nothrow) char[size];
  in.read(data, size);
  in.sync();
  std::ofstream out;
  out.open(copy, std::ios::out | std::ios::binary);
  out.write(data, size);
  out.flush();
  delete[] data;
}

// --- the single-thread byte-wise test: write, then read ---------------

void single_bytewise_program(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  for (auto _ : state) run_bytewise_test(discarded());
}

void single_bytewise_plain(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  for (auto _ : state) {
    plain_bytewise_write(scratch_name);
    plain_bytewise_read(scratch_name);
  }
}

// --- the single-thread bulk test: read, then write the copy ------------

void single_bulk_program(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  bench_support::make_scratch_file(scratch_name);
  for (auto _ : state) run_bulk_test(discarded());
}

void single_bulk_plain(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  bench_support::make_scratch_file(scratch_name);
  for (auto _ : state) plain_bulk(scratch_name, copy_name);
}

#ifdef ULVANE_YELB_BENCH_MPI
// --- one process's spans of the MPI program ----------------------------

void mpi_bytewise_program(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  ProcessFiles files(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_span(test_bytewise_write, files));
    benchmark::DoNotOptimize(run_span(test_bytewise_read, files));
  }
}

void mpi_bytewise_plain(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  for (auto _ : state) {
    plain_bytewise_write("data-x86-64-Linux-rank-0.tmp");
    plain_bytewise_read("data-x86-64-Linux-rank-0.tmp");
  }
}

void mpi_bulk_program(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  bench_support::make_scratch_file("data-x86-64-Linux-rank-0.tmp");
  ProcessFiles files(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_span(test_bulk_read, files));
    benchmark::DoNotOptimize(run_span(test_bulk_write, files));
  }
}

void mpi_bulk_plain(benchmark::State& state) {
  bench_support::FreshDirectory dir;
  bench_support::make_scratch_file("data-x86-64-Linux-rank-0.tmp");
  for (auto _ : state) plain_bulk("data-x86-64-Linux-rank-0.tmp", "data-x86-64-Linux-rank-0");
}
#endif

}  // namespace

BENCHMARK(single_bytewise_program)->Iterations(1);
BENCHMARK(single_bytewise_plain)->Iterations(1);
BENCHMARK(single_bulk_program)->Iterations(1);
BENCHMARK(single_bulk_plain)->Iterations(1);
#ifdef ULVANE_YELB_BENCH_MPI
BENCHMARK(mpi_bytewise_program)->Iterations(1);
BENCHMARK(mpi_bytewise_plain)->Iterations(1);
BENCHMARK(mpi_bulk_program)->Iterations(1);
BENCHMARK(mpi_bulk_plain)->Iterations(1);
#endif
