// Single-thread byte-wise transfer test: the scratch file is written one
// flushed byte at a time, then read one synchronised byte at a time.
#include <iostream>

#include "common/workload.hpp"
#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "phases/timed_span.hpp"
#include "phases/transfer_spans.hpp"
#include "report/single_blocks.hpp"
#include "report/unable_to_open.hpp"
#include "state/state.hpp"
#include "status/progress.hpp"

namespace {
void write_phase() {
  progress_begin(progress_bytewise_write, 0);
  timed_span(start_single0, end_single0, spent_single0, result_single0, bytewise_accesses_done, [] {
    write_whole_file_bytewise(fout_temp, scratch_name);
    // The second pass is this test's own: its offset and length are the
    // state's `position`, set inside the span, which the other modes do
    // not keep.
    fout_temp.seekp(0);
    position = half_length;
    fout_temp.seekp(position);
    for (std::uint64_t i = 0; i < position; i++) put_flush(fout_temp);
  });
  progress_end();
  single_outcomes[test_bytewise_write] = bytewise_write_outcome(fout_temp);
}

void read_phase() {
  progress_begin(progress_bytewise_read, 0);
  timed_span(start_single2, end_single2, spent_single2, result_single2, bytewise_accesses_done, [] {
    open_for_bytewise_read(fin_data, scratch_name);
    if (!fin_data.is_open()) {
      // Told on the console inside the span, where this test has always
      // told it: the line is part of that failed read's time.
      print_unable_to_open(std::cout);
    } else {
      while (fin_data.good()) get_sync(fin_data, char8);
    }
    read_second_half_bytewise(fin_data, char8);
  });
  progress_end();
  single_outcomes[test_bytewise_read] = bytewise_read_outcome(fin_data);
}
}  // namespace

void run_bytewise_test(std::ostream& fout) {
  print_section_heading(std::cout, fout, test_bytewise_write);
  write_phase();
  print_transfer_result(std::cout, fout, spent_single0, result_single0, direction_write, false);
  read_phase();
  print_transfer_result(std::cout, fout, spent_single2, result_single2, direction_read, true);
  fin_data.close();
}
