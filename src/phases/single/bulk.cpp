// Single-thread bulk transfer test: the scratch file is read with one call
// and written to its copy with one call.
#include <omp.h>

#include <iostream>
#include <new>

#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "state/state.hpp"

namespace {
void read_phase() {
  start_single = omp_get_wtime();
  fin_data.open(scratch_name, std::ios::in | std::ios::binary);
  fin_data.seekg(0, std::ios::end);
  size0 = fin_data.tellg();
  fin_data.seekg(0);
  // A failed open or size query reports -1: nothing is allocated or read
  // then, and the copy below writes nothing. A size that cannot be
  // allocated (whatever replaced the scratch file) is treated the same way.
  if (size0 >= 0) {
    buffer = new (std::nothrow) char[size0];
    if (buffer != nullptr) fin_data.read(buffer, size0);
  }
  fin_data.sync();
  end_single = omp_get_wtime();
  spent_single = end_single - start_single;
  result_single = 8388608.0 / spent_single;
  single_outcomes[test_bulk_read] = bulk_read_outcome(fin_data, size0, 8388608, buffer != nullptr);
}

void write_phase() {
  start_single1 = omp_get_wtime();
  fout_data.open(copy_name, std::ios::out | std::ios::binary);
  if (buffer != nullptr) fout_data.write(buffer, size0);
  fout_data.flush();
  end_single1 = omp_get_wtime();
  spent_single1 = end_single1 - start_single1;
  result_single1 = 8388608.0 / spent_single1;
  single_outcomes[test_bulk_write] = bulk_write_outcome(fout_data, buffer != nullptr);
}
}  // namespace

void run_bulk_test(std::ostream& fout) {
  print_transfer_heading(std::cout, fout, "High writing and reading speeds:");
  read_phase();
  print_transfer_result(std::cout, fout, spent_single, result_single, read_suffix, false);
  write_phase();
  print_transfer_result(std::cout, fout, spent_single1, result_single1, write_suffix, true);
  std::cout << std::endl;
  fout << std::endl;
  fin_data.close();
  fout_data.close();
  fout_temp.close();
}
