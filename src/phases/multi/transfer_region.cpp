// Region 3: every thread writes its own scratch file one flushed byte at a
// time and reads it back one synchronised byte at a time; thread 0 prints
// the byte-wise totals; then every thread reads its file with one call and
// writes a copy with one call.
#include <omp.h>

#include <cstdio>
#include <iostream>
#include <new>

#include "phases/cycles.hpp"
#include "phases/multi/multi.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "state/state.hpp"

namespace {
constexpr int file_length = 8388608;
constexpr int half_length = 4194304;

// Write span of the byte-wise half; leaves the output stream open.
void bytewise_write(std::int32_t n, char* name, std::size_t size) {
  start_0[n] = omp_get_wtime();
  std::snprintf(name, size, "%s%d%s", thread_stem, n, thread_extension);
  std::ofstream& out = fout_temp1[n];
  out.open(name, std::ios::out | std::ios::binary);
  for (int i = 0; i < file_length; i++) put_flush(out);
  out.seekp(0);
  out.seekp(half_length);
  for (int i = 0; i < half_length; i++) put_flush(out);
  end_0[n] = omp_get_wtime();
  spent_0[n] = end_0[n] - start_0[n];
  results_0[n] = 12582912.0 / spent_0[n];
  thread_outcomes[test_bytewise_write][n] = bytewise_write_outcome(out);
}

// Read span of the byte-wise half. The failure line goes out under the
// program's one lock so that no other thread's line is split by it.
void bytewise_read(std::int32_t n, const char* name, std::ostream& console) {
  char c;
  start1[n] = omp_get_wtime();
  std::ifstream& in = fin_data1[n];
  in.open(name, std::ios::in | std::ios::binary);
  in.seekg(0);
  if (!in.is_open()) {
#pragma omp critical
    console << "Unable to open file" << std::endl;
  } else {
    while (in.good()) get_sync(in, c);
  }
  in.clear();
  in.seekg(0);
  in.seekg(half_length);
  for (int i = 0; i < half_length; i++) get_sync(in, c);
  end1[n] = omp_get_wtime();
  spent1[n] = end1[n] - start1[n];
  results1[n] = 12582912.0 / spent1[n];
  thread_outcomes[test_bytewise_read][n] = bytewise_read_outcome(in);
}

// Read span of the bulk half. Returns the buffer holding the file, or null
// when the file could not be opened or sized; size receives its length.
char* bulk_read(std::int32_t n, const char* name, std::int64_t& size) {
  char* data = nullptr;
  start0[n] = omp_get_wtime();
  std::ifstream& in = fin_data1[n];
  in.open(name, std::ios::in | std::ios::binary);
  in.seekg(0, std::ios::end);
  size = in.tellg();
  if (size >= 0) data = new (std::nothrow) char[size];
  in.seekg(0);
  if (data != nullptr) in.read(data, size);
  in.sync();
  end0[n] = omp_get_wtime();
  spent0[n] = end0[n] - start0[n];
  results0[n] = 8388608.0 / spent0[n];
  thread_outcomes[test_bulk_read][n] = bulk_read_outcome(in, size, 8388608, data != nullptr);
  return data;
}

// Write span of the bulk half: the thread's copy file, written in one call.
void bulk_write(std::int32_t n, const char* data, std::int64_t size) {
  char copy[4096];
  start2[n] = omp_get_wtime();
  std::snprintf(copy, sizeof copy, "%s%d", thread_stem, n);
  std::ofstream& out = fout_data1[n];
  out.open(copy, std::ios::out | std::ios::binary);
  if (data != nullptr) out.write(data, size);
  out.flush();
  end2[n] = omp_get_wtime();
  spent2[n] = end2[n] - start2[n];
  results2[n] = 8388608.0 / spent2[n];
  thread_outcomes[test_bulk_write][n] = bulk_write_outcome(out, data != nullptr);
}
}  // namespace

void run_transfer_region(std::ostream& fout) {
#pragma omp parallel
  {
#pragma omp single
    print_multi_header(std::cout, fout,
                       "Low writing and reading speeds:", "Low writing and reading speeds:");
    const std::int32_t n = omp_get_thread_num();
    char name[4096];
    bytewise_write(n, name, sizeof name);
    bytewise_read(n, name, std::cout);
#pragma omp critical
    {
      print_thread_transfer(std::cout, fout, n, spent_0[n], results_0[n], write_suffix);
      print_thread_transfer(std::cout, fout, n, spent1[n], results1[n], " Secs. to Read.");
    }
    fin_data1[n].close();
#pragma omp barrier
    if (n == 0) {
      add_thread_slots(results_overall_0, results_0);
      print_write_total(std::cout, fout, 2, results_overall_0, result_single0);
      add_thread_slots(results_overall1, results1);
      print_read_total(std::cout, fout, results_overall1, result_single2);
    }
#pragma omp barrier

#pragma omp single
    print_multi_header(std::cout, fout,
                       "High writing and reading speeds:", "High writing and reading speeds:");
    std::int64_t size = 0;
    char* data = bulk_read(n, name, size);
    bulk_write(n, data, size);
#pragma omp critical
    {
      print_thread_transfer(std::cout, fout, n, spent2[n], results2[n], write_suffix);
      print_thread_transfer(std::cout, fout, n, spent0[n], results0[n], " Secs. to Read.");
    }
    // Released once reported, so a wide team does not hold a buffer per
    // thread until exit.
    delete[] data;
  }
}

void report_bulk_totals(std::ostream& fout) {
  add_thread_slots(results_overall2, results2);
  print_write_total(std::cout, fout, 1, results_overall2, result_single1);
  add_thread_slots(results_overall0, results0);
  print_read_total(std::cout, fout, results_overall0, result_single);
}
