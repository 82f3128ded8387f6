// The run sequence: process 0 runs every test alone while the others wait
// (the one-client baseline); then, test by test, every process starts
// after a barrier and times its own span, and process 0 reports each
// process's figures and both totals. Only process 0 prints or writes, and
// only process 0 tells the live status line what it is doing, between its
// spans.
#include "mpi/run.hpp"

#include <mpi.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

#include "common/exit_status.hpp"
#include "mpi/clock_offset.hpp"
#include "mpi/gather.hpp"
#include "mpi/quiet_wait.hpp"
#include "mpi/spans.hpp"
#include "mpi/startup.hpp"
#include "mpi/totals.hpp"
#include "report/console_sink.hpp"
#include "report/mpi_report.hpp"
#include "report/results_file.hpp"
#include "report/vocabulary.hpp"
#include "status/progress.hpp"
#include "status/status_display.hpp"
#include "status/status_terminal.hpp"

namespace {

// What process 0 keeps of the run for the closing lines and the status.
struct Findings {
  SpanRecord baseline[test_count];
  std::vector<std::string> unmeasured;  // standard-error lines
};

// Process 0 alone runs every test; the others wait without using a
// processor it could be measuring on.
void run_baseline(int rank, ProcessFiles& files, ReportSinks* sinks, Findings& found) {
  if (rank == 0) {
    sinks->report(baseline_heading());
    for (test_id test : span_order) {
      sinks->report(section_heading(test));
      progress_begin(progress_of(test), 0, progress_processes);
      const SpanRecord r = run_span(test, files);
      progress_end();
      found.baseline[test] = r;
      if (test == test_bytewise_read && r.outcome == outcome_not_opened)
        sinks->console_only(unable_to_open_line(std::nullopt));
      sinks->report(baseline_block(test, r.spent, r.result));
      if (r.outcome != outcome_measured)
        found.unmeasured.push_back(unmeasured_message(test, std::nullopt, r.outcome));
    }
  }
  wait_quietly(MPI_COMM_WORLD);
}

// One test on every process at once, then its report on process 0.
void run_together(test_id test, int rank, int size, ProcessFiles& files, ReportSinks* sinks,
                  Findings& found) {
  if (rank == 0) progress_begin(progress_of(test), size, progress_processes);
  const ClockOffset clock = measure_clock_offset(MPI_COMM_WORLD);
  MPI_Barrier(MPI_COMM_WORLD);
  SpanRecord own = run_span(test, files);
  if (rank == 0) progress_span_done(0);
  // Both readings on process 0's clock, for the aggregate's span.
  own.start += clock.offset;
  own.end += clock.offset;
  own.clock_uncertainty = clock.uncertainty;
  // A process that finishes first must not spin beside those still timing.
  wait_quietly(MPI_COMM_WORLD);
  const std::vector<SpanRecord> records = gather_records(MPI_COMM_WORLD, own);
  if (rank != 0) return;
  progress_end();
  sinks->report(section_heading(test));
  for (std::size_t r = 0; r < records.size(); r++) {
    const auto n = static_cast<std::int32_t>(r);
    if (test == test_bytewise_read && records[r].outcome == outcome_not_opened)
      sinks->console_only(unable_to_open_line(n));
    sinks->report(rank_block(test, n, records[r].spent, records[r].result));
    if (records[r].outcome != outcome_measured)
      found.unmeasured.push_back(unmeasured_message(test, n, records[r].outcome));
  }
  sinks->report(totals_block(test, compute_totals(records, test_words[test].fixed_count),
                             found.baseline[test].result));
}

// The full path of the results file, as far as the working directory is known.
std::string results_file_path(const char* name) {
  std::unique_ptr<char, decltype(&std::free)> dir(getcwd(nullptr, 0), &std::free);
  return results_path(dir.get(), name);
}

}  // namespace

int run_mpi_benchmark() {
  int rank = 0;
  int size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  char results_name[1024] = {};
  if (rank == 0)
    name_results_file(results_name, sizeof results_name, mpi_results_tag, std::time(nullptr));
  if (!directory_agreed(MPI_COMM_WORLD, results_name)) return exit_refused;

  const std::vector<std::string> hosts = gather_host_names(MPI_COMM_WORLD);
  std::unique_ptr<std::ofstream> file;
  std::unique_ptr<ReportSinks> sinks;
  // Process 0's console, which erases the status line before each report
  // line, and the line itself.
  std::unique_ptr<ConsoleSink> console;
  std::unique_ptr<status_display> status_line;
  if (rank == 0) {
    errno = 0;
    file = std::make_unique<std::ofstream>(results_name, std::ios::out | std::ios::binary);
    console = std::make_unique<ConsoleSink>(std::cout);
    sinks = std::make_unique<ReportSinks>(std::cout, file.get());
    sinks->check_file();
    sinks->report(mpi_banner(hosts));
    status_line = std::make_unique<status_display>(*console, terminal_standard_error_reaches());
  }

  Findings found;
  {
    ProcessFiles files(rank);
    run_baseline(rank, files, sinks.get(), found);
    if (rank == 0) sinks->report(together_heading());
    for (test_id test : span_order) run_together(test, rank, size, files, sinks.get(), found);
  }

  int status = 0;
  if (rank == 0) {
    status_line->stop();
    file->close();
    sinks->check_file();
    for (const std::string& line : found.unmeasured) std::cerr << line << std::endl;
    if (!found.unmeasured.empty()) status |= exit_unmeasured;
    const std::string path = results_file_path(results_name);
    if (sinks->file_error() != 0) {
      std::cerr << not_saved_sentence(mpi_program, path, sinks->file_error()) << std::endl;
      status |= exit_not_saved;
    } else {
      sinks->console_only(saved_line(path));
    }
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return status;
}
