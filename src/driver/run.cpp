// The run sequence: start-up, the single-thread tests, the three parallel
// regions with their totals, and the closing lines. It runs on the initial
// thread; each region returns only when every thread has left it.
#include "driver/run.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "driver/startup.hpp"
#include "phases/multi/multi.hpp"
#include "phases/single/single.hpp"
#include "report/results_file.hpp"
#include "state/state.hpp"

int run_benchmark() {
  configure_threads();
  name_results_file();
  std::ofstream fout(resultfile);
  print_banner(std::cout, fout, threads, threads_f);

  run_file_handling_tests(fout);
  run_bytewise_test(fout);
  run_bulk_test(fout);

  run_stream_files_region(fout);
  report_stream_files_totals(fout);
  run_descriptor_files_region(fout);
  report_descriptor_files_totals(fout);
  run_transfer_region(fout);
  report_bulk_totals(fout);

  fout.close();
  format_results_path(filepath, sizeof filepath, newbuffer, resultfile);
  print_exit_lines(std::cout, filepath);
  std::fflush(stdin);
  std::cin.get();
  return 0;
}
