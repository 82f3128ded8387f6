// Single-thread bulk transfer test: the scratch file is read with one call
// and written to its copy with one call.
#include <iostream>

#include "common/workload.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "phases/timed_span.hpp"
#include "phases/transfer_spans.hpp"
#include "report/single_blocks.hpp"
#include "state/state.hpp"
#include "status/progress.hpp"

namespace {
// Times one bulk read of the scratch file and one bulk write of its copy, sharing the global
// buffer and size0 between them. The read must come first, since the write sends out what it
// loaded. It also needs fin_data closed beforehand, because opening a stream that is already open
// fails.
void read_phase() {
  progress_begin(progress_bulk_read, 0);
  timed_span(start_single, end_single, spent_single, result_single, bulk_bytes_done, [] {
    open_and_size(fin_data, scratch_name, size0);
    fin_data.seekg(0);
    allocate_buffer(buffer, size0);
    read_whole_file(fin_data, buffer, size0);
  });
  progress_end();
  single_outcomes[test_bulk_read] =
      bulk_read_outcome(fin_data, size0, file_length, buffer != nullptr);
}

void write_phase() {
  progress_begin(progress_bulk_write, 0);
  timed_span(start_single1, end_single1, spent_single1, result_single1, bulk_bytes_done,
             [] { write_copy(fout_data, copy_name, buffer, size0); });
  progress_end();
  // With a null buffer the copy is still created but stays empty, and the outcome is no data
  // rather than measured.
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
  // This stream was opened by the byte-wise write, which leaves it open; its bytes were flushed
  // one by one, so the read above could already see them.
  fout_temp.close();
}
