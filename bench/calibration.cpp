// Calibration of the benchmark's timed loops. For every loop body it
// measures, per iteration and side by side:
//   program  - the body exactly as the benchmark runs it (the shared inline
//              functions, on the program's own global streams);
//   plain    - the same library calls written out here, the floor for the
//              calls the benchmark is specified to make;
//   syscalls - the bare system calls underneath, to show what the stream
//              library itself costs.
// Each case runs in a fresh temporary directory. Run with repetitions and
// random interleaving; the table at the end compares the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fresh_directory.hpp"
#include "phases/cycles.hpp"
#include "state/state.hpp"

namespace {

using bench_support::FreshDirectory;

constexpr const char* name = "data-x86-64-Linux.tmp";

// An 8 MiB scratch file of fill bytes, as the byte-wise read finds it.
void make_scratch_file() { bench_support::make_scratch_file(name); }

// --- stream file cycle -------------------------------------------------

void stream_cycle_program(benchmark::State& state) {
  FreshDirectory dir;
  for (auto _ : state) stream_file_cycle(fout_temp_x, fin_temp_x, name);
}

void stream_cycle_plain(benchmark::State& state) {
  FreshDirectory dir;
  std::ofstream out;
  std::ifstream in;
  for (auto _ : state) {
    out.open(name, std::ios::out | std::ios::binary);
    in.open(name, std::ios::in | std::ios::binary);
    in.close();
    out.close();
    std::remove(name);
  }
}

void stream_cycle_syscalls(benchmark::State& state) {
  FreshDirectory dir;
  for (auto _ : state) {
    const int out = openat(AT_FDCWD, name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = openat(AT_FDCWD, name, O_RDONLY);
    close(in);
    close(out);
    unlink(name);
  }
}

// --- descriptor file cycle ---------------------------------------------

void descriptor_cycle_program(benchmark::State& state) {
  FreshDirectory dir;
  for (auto _ : state) descriptor_file_cycle(name, handle);
}

void descriptor_cycle_plain(benchmark::State& state) {
  FreshDirectory dir;
  int fd = -1;
  for (auto _ : state) {
    fd = open(name, O_RDWR | O_CREAT, 0777);
    close(fd);
    std::remove(name);
  }
  benchmark::DoNotOptimize(fd);
}

void descriptor_cycle_syscalls(benchmark::State& state) {
  FreshDirectory dir;
  for (auto _ : state) {
    const int fd = openat(AT_FDCWD, name, O_RDWR | O_CREAT, 0777);
    close(fd);
    unlink(name);
  }
}

// --- descriptor file cycle of a thread, name formatted every cycle -----

void named_descriptor_cycle_program(benchmark::State& state) {
  FreshDirectory dir;
  char thread_name[4096];
  int fd = -1;
  for (auto _ : state) named_descriptor_file_cycle(thread_name, sizeof thread_name, 1, fd);
  benchmark::DoNotOptimize(fd);
}

void named_descriptor_cycle_plain(benchmark::State& state) {
  FreshDirectory dir;
  char thread_name[4096];
  int fd = -1;
  for (auto _ : state) {
    std::snprintf(thread_name, sizeof thread_name, "%s%d%s", "data-x86-64-Linux-", 1, ".tmp");
    fd = open(thread_name, O_RDWR | O_CREAT, 0777);
    close(fd);
    std::remove(thread_name);
  }
  benchmark::DoNotOptimize(fd);
}

void named_descriptor_cycle_syscalls(benchmark::State& state) {
  FreshDirectory dir;
  for (auto _ : state) {
    const int fd = openat(AT_FDCWD, "data-x86-64-Linux-1.tmp", O_RDWR | O_CREAT, 0777);
    close(fd);
    unlink("data-x86-64-Linux-1.tmp");
  }
}

// --- one flushed byte written ------------------------------------------

void byte_write_program(benchmark::State& state) {
  FreshDirectory dir;
  fout_temp.open(name, std::ios::out | std::ios::binary);
  for (auto _ : state) put_flush(fout_temp);
  fout_temp.close();
}

void byte_write_plain(benchmark::State& state) {
  FreshDirectory dir;
  std::ofstream out(name, std::ios::out | std::ios::binary);
  for (auto _ : state) {
    out.put(0x0B);
    out.flush();
  }
}

void byte_write_syscalls(benchmark::State& state) {
  FreshDirectory dir;
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const char c = 0x0B;
  for (auto _ : state) benchmark::DoNotOptimize(write(fd, &c, 1));
  close(fd);
}

// --- one synchronised byte read ----------------------------------------

void byte_read_program(benchmark::State& state) {
  FreshDirectory dir;
  make_scratch_file();
  fin_data.open(name, std::ios::in | std::ios::binary);
  for (auto _ : state) get_sync(fin_data, char8);
  fin_data.close();
}

void byte_read_plain(benchmark::State& state) {
  FreshDirectory dir;
  make_scratch_file();
  std::ifstream in(name, std::ios::in | std::ios::binary);
  char c;
  for (auto _ : state) {
    in.get(c);
    in.sync();
  }
  benchmark::DoNotOptimize(c);
}

void byte_read_syscalls(benchmark::State& state) {
  FreshDirectory dir;
  make_scratch_file();
  const int fd = open(name, O_RDONLY);
  char c;
  for (auto _ : state) benchmark::DoNotOptimize(read(fd, &c, 1));
  close(fd);
}

// Every iteration count stays within one 8 MiB file, so reads never meet
// its end and writes never pass it.
constexpr benchmark::IterationCount file_cycles = 20000;
constexpr benchmark::IterationCount byte_accesses = 1000000;

}  // namespace

BENCHMARK(stream_cycle_program)->Iterations(file_cycles);
BENCHMARK(stream_cycle_plain)->Iterations(file_cycles);
BENCHMARK(stream_cycle_syscalls)->Iterations(file_cycles);
BENCHMARK(descriptor_cycle_program)->Iterations(file_cycles);
BENCHMARK(descriptor_cycle_plain)->Iterations(file_cycles);
BENCHMARK(descriptor_cycle_syscalls)->Iterations(file_cycles);
BENCHMARK(named_descriptor_cycle_program)->Iterations(file_cycles);
BENCHMARK(named_descriptor_cycle_plain)->Iterations(file_cycles);
BENCHMARK(named_descriptor_cycle_syscalls)->Iterations(file_cycles);
BENCHMARK(byte_write_program)->Iterations(byte_accesses);
BENCHMARK(byte_write_plain)->Iterations(byte_accesses);
BENCHMARK(byte_write_syscalls)->Iterations(byte_accesses);
BENCHMARK(byte_read_program)->Iterations(byte_accesses);
BENCHMARK(byte_read_plain)->Iterations(byte_accesses);
BENCHMARK(byte_read_syscalls)->Iterations(byte_accesses);
