// Regions 1 and 2: every thread creates, opens, closes and removes its own
// scratch file again and again, through streams or through descriptors, and
// reports its rate.
#include <omp.h>

#include <cstdio>
#include <iostream>

#include "common/workload.hpp"
#include "phases/cycles.hpp"
#include "phases/multi/multi.hpp"
#include "phases/outcome.hpp"
#include "phases/timed_span.hpp"
#include "report/multi_blocks.hpp"
#include "state/state.hpp"
#include "status/progress.hpp"

// Runs the two file-handling regions, in which every thread repeats file life cycles on a name
// built from its thread number. Each thread times its own loop into its own slot of the shared
// arrays, records an outcome and then prints under a lock. The slots stay filled after the region,
// ready for the totals that add them up.
void run_stream_files_region(std::ostream& fout) {
#pragma omp parallel
  {
#pragma omp single
    {
      // The barrier that ends the single construct holds every thread until the heading is out, so
      // printing it overlaps no timed span.
      print_multi_header(std::cout, fout, test_stream_files);
      progress_begin(progress_stream_files, omp_get_num_threads());
    }
    const std::int32_t n = omp_get_thread_num();
    char name[4096];
    timed_span(start_x[n], end_x[n], spent_x[n], results_x[n], file_cycles_done, [&] {
      std::snprintf(name, sizeof name, "%s%d%s", thread_stem, n, thread_extension);
      for (std::int64_t i = 0; i < file_cycles; i++)
        stream_file_cycle(fout_temp_x_m[n], fin_temp_x_m[n], name);
    });
    progress_span_done(0);
    // Read after the span, so the check costs no measured time; it sees only the last cycle's
    // flags.
    thread_outcomes[test_stream_files][n] =
        stream_cycles_outcome(fout_temp_x_m[n], fin_temp_x_m[n]);
#pragma omp critical
    print_thread_file_handling(std::cout, fout, n, spent_x[n], results_x[n]);
  }
  progress_end();
}

void run_descriptor_files_region(std::ostream& fout) {
#pragma omp parallel
  {
#pragma omp single
    {
      print_multi_header(std::cout, fout, test_descriptor_files);
      progress_begin(progress_descriptor_files, omp_get_num_threads());
    }
    const std::int32_t n = omp_get_thread_num();
    char name[4096];
    // Declared inside the region, so each thread has its own descriptor variable.
    int fd;
    timed_span(start_xx[n], end_xx[n], spent_xx[n], results_xx[n], file_cycles_done, [&] {
      for (std::int64_t i = 0; i < file_cycles; i++)
        named_descriptor_file_cycle(name, sizeof name, n, fd);
    });
    progress_span_done(0);
    // The descriptor is already closed here; only its sign is tested.
    thread_outcomes[test_descriptor_files][n] = descriptor_cycles_outcome(fd);
#pragma omp critical
    print_thread_file_handling(std::cout, fout, n, spent_xx[n], results_xx[n]);
  }
  progress_end();
}
