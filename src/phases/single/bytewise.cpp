// Single-thread byte-wise transfer test: the scratch file is written one
// flushed byte at a time, then read one synchronised byte at a time.
#include <omp.h>

#include <iostream>

#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "report/rates.hpp"
#include "state/state.hpp"

namespace {
constexpr std::uint64_t file_length = 8388608;
constexpr std::uint64_t half_length = 4194304;

void write_phase() {
  start_single0 = omp_get_wtime();
  fout_temp.open(scratch_name, std::ios::out | std::ios::binary);
  for (std::uint64_t i = 0; i < file_length; i++) put_flush(fout_temp);
  fout_temp.seekp(0);
  position = half_length;
  fout_temp.seekp(position);
  for (std::uint64_t i = 0; i < position; i++) put_flush(fout_temp);
  end_single0 = omp_get_wtime();
  spent_single0 = end_single0 - start_single0;
  result_single0 = 12582912.0 / spent_single0;
  single_outcomes[test_bytewise_write] = bytewise_write_outcome(fout_temp);
}

void read_phase() {
  start_single2 = omp_get_wtime();
  fin_data.open(scratch_name, std::ios::in | std::ios::binary);
  fin_data.seekg(0);
  if (!fin_data.is_open()) {
    std::cout << "Unable to open file" << std::endl;
  } else {
    // Tested before each read: ends with the read that meets the end of
    // the file, or with the first read that fails.
    while (fin_data.good()) get_sync(fin_data, char8);
  }
  fin_data.clear();
  fin_data.seekg(0);
  fin_data.seekg(half_length);
  for (std::uint64_t i = 0; i < half_length; i++) get_sync(fin_data, char8);
  end_single2 = omp_get_wtime();
  spent_single2 = end_single2 - start_single2;
  result_single2 = 12582912.0 / spent_single2;
  single_outcomes[test_bytewise_read] = bytewise_read_outcome(fin_data);
}
}  // namespace

void run_bytewise_test(std::ostream& fout) {
  print_transfer_heading(std::cout, fout, "Low writing and reading speeds:");
  write_phase();
  print_transfer_result(std::cout, fout, spent_single0, result_single0, write_suffix, false);
  read_phase();
  print_transfer_result(std::cout, fout, spent_single2, result_single2, read_suffix, true);
  fin_data.close();
}

void print_transfer_heading(std::ostream& console, std::ostream& file, const char* title) {
  console << title << std::endl;
  console << std::endl;
  file << title << std::endl;
  file << std::endl;
}

void print_transfer_result(std::ostream& console, std::ostream& file, double spent, double rate,
                           const char* spent_suffix, bool blank_after) {
  for (std::ostream* sink : {&console, &file}) {
    *sink << "The system spent: " << spent << spent_suffix << std::endl;
    *sink << "It was: " << millions(rate) << " Millions Accesses/sec." << std::endl;
    *sink << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
    if (blank_after) *sink << std::endl;
  }
}
