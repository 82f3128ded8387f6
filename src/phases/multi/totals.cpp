// The totals of the multi-thread tests: every thread's rate added up, and
// its improvement over the single-thread rate of the same test.
#include <omp.h>

#include <iostream>

#include "phases/multi/multi.hpp"
#include "report/multi_blocks.hpp"
#include "state/state.hpp"

// Adds the per-thread rates of each finished test into a global total and prints it beside the
// matching single-thread rate. A sum is added onto what its total already holds, so each report is
// meant to run once, after every thread has stored its rate and the single-thread tests have set
// the baselines.
void add_thread_slots(double& total, const double* slots) {
  for (int i = 0; i < omp_get_max_threads() && i < slot_count; i++) total += slots[i];
}

void report_stream_files_totals(std::ostream& fout) {
  add_thread_slots(results_overall_x, results_x);
  print_file_handling_totals(std::cout, fout, results_overall_x, result_single_x);
}

void report_descriptor_files_totals(std::ostream& fout) {
  add_thread_slots(results_overall_xx, results_xx);
  print_file_handling_totals(std::cout, fout, results_overall_xx, result_single_x1);
}

void report_bytewise_totals(std::ostream& fout) {
  add_thread_slots(results_overall_0, results_0);
  print_write_total(std::cout, fout, 2, results_overall_0, result_single0);
  add_thread_slots(results_overall1, results1);
  print_read_total(std::cout, fout, results_overall1, result_single2);
}

// The pairing does not follow the names: the bulk writes store their rates in results2 with
// baseline result_single1, the bulk reads in results0 with baseline result_single.
void report_bulk_totals(std::ostream& fout) {
  add_thread_slots(results_overall2, results2);
  print_write_total(std::cout, fout, 1, results_overall2, result_single1);
  add_thread_slots(results_overall0, results0);
  print_read_total(std::cout, fout, results_overall0, result_single);
}
