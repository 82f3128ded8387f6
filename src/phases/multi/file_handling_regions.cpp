// Regions 1 and 2: every thread creates, opens, closes and removes its own
// scratch file 524288 times, through streams or through descriptors, and
// reports its rate; the driver then prints the total and the improvement
// over the single-thread rate.
#include <omp.h>

#include <cstdio>
#include <iostream>

#include "phases/cycles.hpp"
#include "phases/multi/multi.hpp"
#include "phases/outcome.hpp"
#include "state/state.hpp"

namespace {
constexpr int file_cycles = 524288;
}

void run_stream_files_region(std::ostream& fout) {
#pragma omp parallel
  {
#pragma omp single
    print_multi_header(std::cout, fout, "Power of Handling Files -- Lower",
                       "Power of Handling Files -- Lower.");
    const std::int32_t n = omp_get_thread_num();
    char name[4096];
    start_x[n] = omp_get_wtime();
    std::snprintf(name, sizeof name, "%s%d%s", thread_stem, n, thread_extension);
    for (int i = 0; i < file_cycles; i++)
      stream_file_cycle(fout_temp_x_m[n], fin_temp_x_m[n], name);
    const double t = omp_get_wtime();
    end_x[n] = t;
    spent_x[n] = t - start_x[n];
    results_x[n] = 524288.0 / spent_x[n];
    thread_outcomes[test_stream_files][n] =
        stream_cycles_outcome(fout_temp_x_m[n], fin_temp_x_m[n]);
#pragma omp critical
    print_thread_file_handling(std::cout, fout, n, spent_x[n], results_x[n]);
  }
}

void report_stream_files_totals(std::ostream& fout) {
  add_thread_slots(results_overall_x, results_x);
  print_file_handling_totals(std::cout, fout, results_overall_x, result_single_x);
}

void run_descriptor_files_region(std::ostream& fout) {
#pragma omp parallel
  {
#pragma omp single
    print_multi_header(std::cout, fout, "Power of Handling Files -- Higher",
                       "Power of Handling Files -- Higher.");
    const std::int32_t n = omp_get_thread_num();
    char name[4096];
    int fd;
    start_xx[n] = omp_get_wtime();
    for (int i = 0; i < file_cycles; i++) named_descriptor_file_cycle(name, sizeof name, n, fd);
    const double t = omp_get_wtime();
    end_xx[n] = t;
    spent_xx[n] = t - start_xx[n];
    results_xx[n] = 524288.0 / spent_xx[n];
    thread_outcomes[test_descriptor_files][n] = descriptor_cycles_outcome(fd);
#pragma omp critical
    print_thread_file_handling(std::cout, fout, n, spent_xx[n], results_xx[n]);
  }
}

void report_descriptor_files_totals(std::ostream& fout) {
  add_thread_slots(results_overall_xx, results_xx);
  print_file_handling_totals(std::cout, fout, results_overall_xx, result_single_x1);
}
