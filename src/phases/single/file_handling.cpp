// Single-thread file-handling tests: how many empty files per second can be
// created, opened, closed and removed through streams and through POSIX
// descriptors.
#include <omp.h>

#include <cstdio>
#include <iostream>

#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "state/state.hpp"

namespace {
constexpr int file_cycles = 524288;

void run_stream_files(std::ostream& fout) {
  print_stream_files_heading(std::cout, fout);
  char name[4096];
  start_single_x = omp_get_wtime();
  std::snprintf(name, sizeof name, "%s", scratch_name);
  for (int i = 0; i < file_cycles; i++) stream_file_cycle(fout_temp_x, fin_temp_x, name);
  end_single_x = omp_get_wtime();
  spent_single_x = end_single_x - start_single_x;
  result_single_x = 524288.0 / spent_single_x;
  single_outcomes[test_stream_files] = stream_cycles_outcome(fout_temp_x, fin_temp_x);
  print_file_handling_result(std::cout, fout, spent_single_x, result_single_x);
}

void run_descriptor_files(std::ostream& fout) {
  print_descriptor_files_heading(std::cout, fout);
  char name[4096];
  start_single_x1 = omp_get_wtime();
  std::snprintf(name, sizeof name, "%s", scratch_name);
  for (int i = 0; i < file_cycles; i++) descriptor_file_cycle(name, handle);
  end_single_x1 = omp_get_wtime();
  spent_single_x1 = end_single_x1 - start_single_x1;
  result_single_x1 = 524288.0 / spent_single_x1;
  single_outcomes[test_descriptor_files] = descriptor_cycles_outcome(handle);
  print_file_handling_result(std::cout, fout, spent_single_x1, result_single_x1);
}
}  // namespace

void run_file_handling_tests(std::ostream& fout) {
  print_single_heading(std::cout, fout);
  run_stream_files(fout);
  run_descriptor_files(fout);
}

void print_single_heading(std::ostream& console, std::ostream& file) {
  console << "Force to be single thread." << std::endl;
  console << std::endl;
  file << "Force to be single thread." << std::endl;
  file << std::endl;
}

void print_stream_files_heading(std::ostream& console, std::ostream& file) {
  console << "Power of Handling Files -- Lower" << std::endl;
  console << std::endl;
  file << "Power of Handling Files -- Lower" << std::endl;
  file << std::endl;
}

void print_descriptor_files_heading(std::ostream& console, std::ostream& file) {
  // The console heading keeps its historical spelling; the file's is correct.
  console << "Power of Handling Files -- Hihger" << std::endl;
  console << std::endl;
  file << "Power of Handling Files -- Higher" << std::endl;
  file << std::endl;
}

void print_file_handling_result(std::ostream& console, std::ostream& file, double spent,
                                double rate) {
  console << "The system spent: " << spent << " Secs." << std::endl;
  console << "The system could process " << rate << " Files/sec." << std::endl;
  console << std::endl;
  file << "The system spent: " << spent << " Secs." << std::endl;
  file << "The system could process  " << rate << " Files/sec." << std::endl;
  file << std::endl;
}
