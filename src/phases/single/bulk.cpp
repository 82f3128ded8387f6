// Single-thread bulk transfer test: the scratch file is read with one call
// and written to its copy with one call.
#include <iostream>
#include <new>

#include "common/workload.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "phases/timed_span.hpp"
#include "report/single_blocks.hpp"
#include "state/state.hpp"

namespace {
void read_phase() {
  timed_span(start_single, end_single, spent_single, result_single, bulk_bytes_done, [] {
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
  });
  single_outcomes[test_bulk_read] =
      bulk_read_outcome(fin_data, size0, file_length, buffer != nullptr);
}

void write_phase() {
  timed_span(start_single1, end_single1, spent_single1, result_single1, bulk_bytes_done, [] {
    fout_data.open(copy_name, std::ios::out | std::ios::binary);
    if (buffer != nullptr) fout_data.write(buffer, size0);
    fout_data.flush();
  });
  single_outcomes[test_bulk_write] = bulk_write_outcome(fout_data, buffer != nullptr);
}
}  // namespace

void run_bulk_test(std::ostream& fout) {
  print_section_heading(std::cout, fout, test_bulk_read);
  read_phase();
  print_transfer_result(std::cout, fout, spent_single, result_single, direction_read, false);
  write_phase();
  print_transfer_result(std::cout, fout, spent_single1, result_single1, direction_write, true);
  print_section_end(std::cout, fout);
  fin_data.close();
  fout_data.close();
  fout_temp.close();
}
