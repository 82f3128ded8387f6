// Region 3: every thread writes its own scratch file one flushed byte at a
// time and reads it back one synchronised byte at a time; thread 0 prints
// the byte-wise totals; then every thread reads its file with one call and
// writes a copy with one call.
#include <omp.h>

#include <cstdio>
#include <iostream>

#include "common/workload.hpp"
#include "phases/cycles.hpp"
#include "phases/multi/multi.hpp"
#include "phases/outcome.hpp"
#include "phases/timed_span.hpp"
#include "phases/transfer_spans.hpp"
#include "report/multi_blocks.hpp"
#include "report/unable_to_open.hpp"
#include "state/state.hpp"
#include "status/progress.hpp"

namespace {
// Write span of the byte-wise half; leaves the output stream open.
void bytewise_write(std::int32_t n, char* name, std::size_t size) {
  std::ofstream& out = fout_temp1[n];
  timed_span(start_0[n], end_0[n], spent_0[n], results_0[n], bytewise_accesses_done, [&] {
    // Each thread names its own file inside the span, as every thread's
    // span that creates a file does: the naming is part of its time.
    std::snprintf(name, size, "%s%d%s", thread_stem, n, thread_extension);
    write_whole_file_bytewise(out, name);
    write_second_half_bytewise(out);
  });
  thread_outcomes[test_bytewise_write][n] = bytewise_write_outcome(out);
}

// Read span of the byte-wise half.
void bytewise_read(std::int32_t n, const char* name, std::ostream& console) {
  char c;
  std::ifstream& in = fin_data1[n];
  timed_span(start1[n], end1[n], spent1[n], results1[n], bytewise_accesses_done, [&] {
    open_for_bytewise_read(in, name);
    if (!in.is_open()) {
      // As in the single-thread test, told inside the span; here under the
      // program's one lock, so that no other thread's line is split by it.
#pragma omp critical
      print_unable_to_open(console);
    } else {
      while (in.good()) get_sync(in, c);
    }
    read_second_half_bytewise(in, c);
  });
  thread_outcomes[test_bytewise_read][n] = bytewise_read_outcome(in);
}

// Read span of the bulk half. Returns the buffer holding the file, or null
// when the file could not be opened, sized or its size allocated; size
// receives its length.
char* bulk_read(std::int32_t n, const char* name, std::int64_t& size) {
  char* data = nullptr;
  std::ifstream& in = fin_data1[n];
  timed_span(start0[n], end0[n], spent0[n], results0[n], bulk_bytes_done, [&] {
    open_and_size(in, name, size);
    // Each thread allocates its buffer before it rewinds, the single-thread
    // test after: the order each has always timed.
    allocate_buffer(data, size);
    in.seekg(0);
    read_whole_file(in, data, size);
  });
  thread_outcomes[test_bulk_read][n] = bulk_read_outcome(in, size, file_length, data != nullptr);
  return data;
}

// Write span of the bulk half: the thread's copy file, written in one call.
void bulk_write(std::int32_t n, const char* data, std::int64_t size) {
  char copy[4096];
  std::ofstream& out = fout_data1[n];
  timed_span(start2[n], end2[n], spent2[n], results2[n], bulk_bytes_done, [&] {
    // The copy's name is formatted inside the span, as for the write above.
    std::snprintf(copy, sizeof copy, "%s%d", thread_stem, n);
    write_copy(out, copy, data, size);
  });
  thread_outcomes[test_bulk_write][n] = bulk_write_outcome(out, data != nullptr);
}
}  // namespace

void run_transfer_region(std::ostream& fout) {
#pragma omp parallel
  {
#pragma omp single
    {
      print_multi_header(std::cout, fout, test_bytewise_write);
      progress_begin(progress_bytewise, omp_get_num_threads());
    }
    const std::int32_t n = omp_get_thread_num();
    char name[4096];
    bytewise_write(n, name, sizeof name);
    progress_span_done(0);
    bytewise_read(n, name, std::cout);
    progress_span_done(1);
#pragma omp critical
    {
      print_thread_transfer(std::cout, fout, n, spent_0[n], results_0[n], direction_write);
      print_thread_transfer(std::cout, fout, n, spent1[n], results1[n], direction_read);
    }
    fin_data1[n].close();
#pragma omp barrier
    if (n == 0) {
      progress_end();
      report_bytewise_totals(fout);
    }
#pragma omp barrier

#pragma omp single
    {
      print_multi_header(std::cout, fout, test_bulk_read);
      progress_begin(progress_bulk, omp_get_num_threads());
    }
    std::int64_t size = 0;
    char* data = bulk_read(n, name, size);
    progress_span_done(0);
    bulk_write(n, data, size);
    progress_span_done(1);
#pragma omp critical
    {
      print_thread_transfer(std::cout, fout, n, spent2[n], results2[n], direction_write);
      print_thread_transfer(std::cout, fout, n, spent0[n], results0[n], direction_read);
    }
    // Released once reported, so a wide team does not hold a buffer per
    // thread until exit.
    delete[] data;
  }
  progress_end();
}
