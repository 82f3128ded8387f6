// Single-thread file-handling tests: how many empty files per second can be
// created, opened, closed and removed through streams and through POSIX
// descriptors.
#include <cstdio>
#include <iostream>

#include "common/workload.hpp"
#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/single/single.hpp"
#include "phases/timed_span.hpp"
#include "report/single_blocks.hpp"
#include "state/state.hpp"
#include "status/progress.hpp"

namespace {
// Times repeated create, open, close and remove cycles on the scratch name, first through streams
// and then through descriptors, on one thread. Each test prints its heading, runs its loop in a
// timed span, derives an outcome from what the last cycle left behind and prints its rate.
// Streams, descriptor and timings are global state.
void run_stream_files(std::ostream& fout) {
  print_section_heading(std::cout, fout, test_stream_files);
  char name[4096];
  progress_begin(progress_stream_files, 0);
  timed_span(start_single_x, end_single_x, spent_single_x, result_single_x, file_cycles_done, [&] {
    // The name is copied once inside the span, so its cost is spread over all the cycles.
    std::snprintf(name, sizeof name, "%s", scratch_name);
    for (std::int64_t i = 0; i < file_cycles; i++) stream_file_cycle(fout_temp_x, fin_temp_x, name);
  });
  progress_end();
  single_outcomes[test_stream_files] = stream_cycles_outcome(fout_temp_x, fin_temp_x);
  print_file_handling_result(std::cout, fout, spent_single_x, result_single_x);
}

void run_descriptor_files(std::ostream& fout) {
  print_section_heading(std::cout, fout, test_descriptor_files);
  char name[4096];
  progress_begin(progress_descriptor_files, 0);
  timed_span(start_single_x1, end_single_x1, spent_single_x1, result_single_x1, file_cycles_done,
             [&] {
               std::snprintf(name, sizeof name, "%s", scratch_name);
               // Every cycle overwrites the handle, so a failure in an earlier cycle is no longer
               // visible after the loop.
               for (std::int64_t i = 0; i < file_cycles; i++) descriptor_file_cycle(name, handle);
             });
  progress_end();
  // A negative handle means the last open failed; otherwise it is the number of a descriptor
  // already closed, not to be used again.
  single_outcomes[test_descriptor_files] = descriptor_cycles_outcome(handle);
  print_file_handling_result(std::cout, fout, spent_single_x1, result_single_x1);
}
}  // namespace

void run_file_handling_tests(std::ostream& fout) {
  print_single_heading(std::cout, fout);
  run_stream_files(fout);
  run_descriptor_files(fout);
}
