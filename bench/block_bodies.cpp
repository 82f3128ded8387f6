// What a block of the comparison program adds over the plain calls. Each
// case runs one block of a fixed count once: "program" through the
// comparison's run_block (the shared bodies inside the benchmark's timed
// span, with the opening and closing around it), "plain" the same opening,
// library calls and closing written out here. Their difference over the
// count is what a block adds per iteration (the clock readings and the
// outcome check, spread over the block); for the bulk tests, per block.
// The latency cases run a latency block of the same count, for its time
// beside the program's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "common/workload.hpp"
#include "engine/block_work.hpp"
#include "engine/latency_work.hpp"
#include "engine/test_rows.hpp"
#include "fresh_directory.hpp"

namespace {

using bench_support::FreshDirectory;
using engine::run_block;
using engine::Worker;

constexpr std::int64_t cycles = 20000;
constexpr std::int64_t bytes = 1000000;
constexpr const char* name = "data-x86-64-Linux.tmp";

// One block of the test in the program's way, by a worker of thread
// (-1: the single-thread names and bodies).
void program_block(benchmark::State& state, test_id test, std::int64_t count, int thread) {
  FreshDirectory dir;
  Worker worker(thread);
  if (engine::test_row(test).needs_buffer) worker.buffer = engine::make_fill_buffer();
  engine::prepare(worker, test);
  for (auto _ : state) benchmark::DoNotOptimize(run_block(worker, test, count));
  engine::tidy(worker, test);
}

// One latency block of the test: the rate block's untimed steps around the
// latency span, the test's calls with a clock reading between each two.
// Timed beside the rate block of the same count, it shows what the
// readings and the histograms' fills add per call.
void latency_block(benchmark::State& state, test_id test, std::int64_t count) {
  FreshDirectory dir;
  Worker worker(-1);
  engine::prepare(worker, test);
  engine::ready_latency(worker, test);
  for (auto _ : state) {
    engine::BlockTiming t;
    t.outcome = engine::ready_block(worker, test);
    if (t.outcome == outcome_measured) {
      t = engine::timed_latency_block(worker, test, count);
      engine::finish_block(worker, test, t);
    }
    benchmark::DoNotOptimize(t);
  }
  engine::tidy(worker, test);
}

void stream_files_program(benchmark::State& s) { program_block(s, test_stream_files, cycles, -1); }
void descriptor_files_program(benchmark::State& s) {
  program_block(s, test_descriptor_files, cycles, -1);
}
void named_descriptor_files_program(benchmark::State& s) {
  program_block(s, test_descriptor_files, cycles, 1);
}
void byte_write_program(benchmark::State& s) { program_block(s, test_bytewise_write, bytes, -1); }
void byte_read_program(benchmark::State& s) { program_block(s, test_bytewise_read, bytes, -1); }
void stream_files_latency(benchmark::State& s) { latency_block(s, test_stream_files, cycles); }
void descriptor_files_latency(benchmark::State& s) {
  latency_block(s, test_descriptor_files, cycles);
}
void byte_write_latency(benchmark::State& s) { latency_block(s, test_bytewise_write, bytes); }
void bulk_read_program(benchmark::State& s) { program_block(s, test_bulk_read, 1, -1); }
void bulk_write_program(benchmark::State& s) { program_block(s, test_bulk_write, 1, -1); }

void stream_files_plain(benchmark::State& state) {
  FreshDirectory dir;
  std::ofstream out;
  std::ifstream in;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < cycles; i++) {
      out.open(name, std::ios::out | std::ios::binary);
      in.open(name, std::ios::in | std::ios::binary);
      in.close();
      out.close();
      std::remove(name);
    }
  }
}

void descriptor_files_plain(benchmark::State& state) {
  FreshDirectory dir;
  int fd = -1;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < cycles; i++) {
      fd = open(name, O_RDWR | O_CREAT, 0777);
      close(fd);
      std::remove(name);
    }
  }
  benchmark::DoNotOptimize(fd);
}

void named_descriptor_files_plain(benchmark::State& state) {
  FreshDirectory dir;
  char thread_name[64];
  int fd = -1;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < cycles; i++) {
      std::snprintf(thread_name, sizeof thread_name, "%s%d%s", "data-x86-64-Linux-", 1, ".tmp");
      fd = open(thread_name, O_RDWR | O_CREAT, 0777);
      close(fd);
      std::remove(thread_name);
    }
  }
  benchmark::DoNotOptimize(fd);
}

void byte_write_plain(benchmark::State& state) {
  FreshDirectory dir;
  std::ofstream out;
  for (auto _ : state) {
    out.open(name, std::ios::out | std::ios::binary);
    for (std::int64_t i = 0; i < bytes; i++) {
      out.put(0x0B);
      out.flush();
    }
    out.close();
  }
  std::remove(name);
}

void byte_read_plain(benchmark::State& state) {
  FreshDirectory dir;
  bench_support::make_scratch_file(name);
  std::ifstream in;
  char c = 0;
  for (auto _ : state) {
    in.open(name, std::ios::in | std::ios::binary);
    in.seekg(0);
    for (std::int64_t i = 0; i < bytes; i++) {
      in.get(c);
      in.sync();
    }
    in.close();
  }
  benchmark::DoNotOptimize(c);
  std::remove(name);
}

void bulk_read_plain(benchmark::State& state) {
  FreshDirectory dir;
  bench_support::make_scratch_file(name);
  // Not value-initialised: the program's buffer is filled once, before.
  std::unique_ptr<char[]> data(new char[static_cast<std::size_t>(file_length)]);
  std::ifstream in;
  for (auto _ : state) {
    in.open(name, std::ios::in | std::ios::binary);
    in.seekg(0, std::ios::end);
    std::int64_t size = in.tellg();
    in.seekg(0);
    in.read(data.get(), size);
    in.sync();
    in.close();
  }
  std::remove(name);
}

void bulk_write_plain(benchmark::State& state) {
  FreshDirectory dir;
  const std::string data(static_cast<std::size_t>(file_length), 0x0B);
  std::ofstream out;
  for (auto _ : state) {
    std::remove("data-x86-64-Linux");
    out.open("data-x86-64-Linux", std::ios::out | std::ios::binary);
    out.write(data.data(), file_length);
    out.flush();
    out.close();
  }
  std::remove("data-x86-64-Linux");
}

}  // namespace

// One block per case: the iteration count of the block is its count.
BENCHMARK(stream_files_program)->Iterations(1);
BENCHMARK(stream_files_plain)->Iterations(1);
BENCHMARK(descriptor_files_program)->Iterations(1);
BENCHMARK(descriptor_files_plain)->Iterations(1);
BENCHMARK(named_descriptor_files_program)->Iterations(1);
BENCHMARK(named_descriptor_files_plain)->Iterations(1);
BENCHMARK(byte_write_program)->Iterations(1);
BENCHMARK(byte_write_plain)->Iterations(1);
BENCHMARK(byte_read_program)->Iterations(1);
BENCHMARK(byte_read_plain)->Iterations(1);
BENCHMARK(bulk_read_program)->Iterations(1);
BENCHMARK(bulk_read_plain)->Iterations(1);
BENCHMARK(bulk_write_program)->Iterations(1);
BENCHMARK(bulk_write_plain)->Iterations(1);
BENCHMARK(stream_files_latency)->Iterations(1);
BENCHMARK(descriptor_files_latency)->Iterations(1);
BENCHMARK(byte_write_latency)->Iterations(1);
