// The run sequence: start-up, the single-thread tests, the three parallel
// regions with their totals, and the closing lines. It runs on the initial
// thread; each region returns only when every thread has left it.
#include "driver/run.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

#include "common/file_size_limit.hpp"
#include "common/safety.hpp"
#include "driver/startup.hpp"
#include "phases/multi/multi.hpp"
#include "phases/single/single.hpp"
#include "report/banner.hpp"
#include "report/console_sink.hpp"
#include "report/problems.hpp"
#include "report/results_file.hpp"
#include "state/state.hpp"
#include "status/status_display.hpp"

namespace {
// Refuses a directory that another run holds or where a name the run
// creates is taken by something it must not write to.
bool directory_is_usable() {
  if (!lock_working_directory()) {
    print_directory_busy(std::cerr, newbuffer);
    return false;
  }
  if (const auto in_the_way = find_name_in_the_way(resultfile, threads)) {
    print_name_in_the_way(std::cerr, in_the_way->name.c_str(), in_the_way->what);
    return false;
  }
  return true;
}
}  // namespace

int run_benchmark() {
  if (!open_standard_descriptors()) {
    print_no_standard_descriptors(std::cerr);
    return exit_refused;
  }
  fail_writes_beyond_file_size_limit();
  configure_threads();
  name_results_file(resultfile, sizeof resultfile, benchmark_results_tag, std::time(nullptr));
  if (!directory_is_usable()) return exit_refused;
  ConsoleSink console(std::cout);

  errno = 0;
  std::ofstream fout(resultfile);
  results_file_error.note_state(fout);
  print_banner(std::cout, fout, threads, threads_f);

  status_display status_line(console);
  run_file_handling_tests(fout);
  run_bytewise_test(fout);
  run_bulk_test(fout);

  run_stream_files_region(fout);
  report_stream_files_totals(fout);
  run_descriptor_files_region(fout);
  report_descriptor_files_totals(fout);
  run_transfer_region(fout);
  report_bulk_totals(fout);
  status_line.stop();

  fout.close();
  results_file_error.note_state(fout);
  const std::string path = results_path(newbuffer, resultfile);
  int status = 0;
  if (print_unmeasured_tests(std::cerr, threads)) status |= exit_unmeasured;
  const bool saved = !results_file_error.failed();
  if (!saved) {
    print_results_not_saved(std::cerr, path, results_file_error.value());
    status |= exit_not_saved;
  }
  print_exit_lines(std::cout, path, saved);
  if (console.error() != 0) {
    print_console_lost(std::cerr, console.error());
    status |= exit_console_lost;
  }
  std::fflush(stdin);
  std::cin.get();
  return status;
}
