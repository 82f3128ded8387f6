// The command line read on every process alike (so every process knows
// the plan), then process 0 leads and the others follow.
#include "mpi/compare_command.hpp"

#include <mpi.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <sstream>
#include <string_view>

#include "comparing/blocks/blocks_comparison.hpp"
#include "comparing/blocks/blocks_options_cli.hpp"
#include "comparing/messages.hpp"
#include "comparing/options.hpp"
#include "comparing/shell_word.hpp"
#include "comparing/signals.hpp"
#include "engine/budget.hpp"
#include "engine/figure_plan.hpp"
#include "mpi/job_clients.hpp"
#include "results/level_option.hpp"
#include "results/model/concat.hpp"
#include "results/usage_error.hpp"

namespace {

constexpr const char* program = "ulvane-yelb-mpi";

std::string help_text() {
  return "Compares the directories' file-system speed with every process of the MPI job as a\n"
         "client: paired short blocks, alternated between the directories (A B B A, B A A B),\n"
         "every test by process 0 alone (one-client) and by every process at once\n"
         "(all-clients: the aggregate over the window from the earliest start to the latest\n"
         "end), with each ratio directory / reference, its simultaneous interval and a verdict,\n"
         "within about --time. Every directory must be seen by every process at the same path.\n"
         "Process 0 prints the progress on standard error, the summary on standard output, and\n"
         "keeps OUT's blocks.csv and comparison.json current after every round.\n\n"
         "Exit status: 0 when everything was measured, 1 when a call failed in a block,\n"
         "something was left in a measured directory or the summary could not be written, 2\n"
         "when refused before anything was measured, 3 when the time left a figure not\n"
         "started or cut short, 128 + the signal on SIGINT, SIGTERM, SIGHUP or SIGPIPE.";
}

// Reads the command line into options; 0 with nothing printed when the
// comparison may go ahead, else the status (--help, --version: 0 once
// printed; a usage error: 2). Only process 0 prints.
int read_command_line(int argc, char** argv, bool speaks, compare::Options& options) {
  CLI::App app{help_text(), program};
  app.footer(
      "Examples:\n"
      "  mpirun -np 8 --hostfile hosts ulvane-yelb-mpi --compare --time 5m --out cmp "
      "/mnt/vol-a/u /mnt/vol-b/u\n"
      "  srun -N 4 --ntasks-per-node 2 ulvane-yelb-mpi --compare /scratch/a /scratch/b\n"
      "  ulvane-yelb-results cmp/         # the same summary from the files");
  bool compare_flag = false;
  app.add_flag("--compare", compare_flag, "Compare the directories (required)")->required();
  app.add_option("directories", options.directories,
                 "The directories to measure, the first the reference")
      ->type_name("DIR_A DIR_B [DIR ...]")
      ->required()
      ->expected(1, 64);
  std::string time = "5m";
  compare::blocks::add_blocks_options(app, options.blocks, time, false);
  app.add_flag("--latency", options.blocks.latency,
               "After the rate figures, time every call of the file cycles and the byte-wise "
               "write on its own and print their percentiles, every process's calls merged "
               "(one DIR alone: its latency only)");
  results::add_alpha_option(app, options.alpha,
                            "Family-wise level of the verdicts and intervals (default 0.05)");
  app.add_option("--out", options.out,
                 "Folder for the results files, new or empty, not inside a measured directory "
                 "(default: ./ulvane-yelb-compare-<date>-<time>)")
      ->type_name("DIR");
  app.add_option("--svg", options.svg, "Also draw the chart into FILE")->type_name("FILE");
  app.set_version_flag("--version", results::concat({program, " ", ULVANE_YELB_MPI_VERSION}));
  std::ostringstream quiet;
  std::ostream& err = speaks ? std::cerr : quiet;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (!speaks) return error.get_exit_code() == 0 ? 0 : 2;
    return results::end_parse(app, error, program, err);
  }
  if (options.directories.size() < 2 && !options.blocks.latency) {
    return results::usage_error(
        err, program, "two directories or more are needed (one alone only with --latency)");
  }
  const double shortest =
      engine::shortest_budget(static_cast<int>(options.directories.size()),
                              options.blocks.block_seconds, options.blocks.latency, 1);
  if (const std::optional<int> refused =
          compare::blocks::take_time(time, shortest, options.blocks, err, program)) {
    return *refused;
  }
  options.version = ULVANE_YELB_MPI_VERSION;
  for (int i = 0; i < argc; i++) {
    if (i > 0) options.command_line += ' ';
    options.command_line += compare::shell_word(argv[i]);
  }
  return -1;
}

}  // namespace

bool asks_for_comparison(int argc, const char* const* argv) {
  for (int i = 1; i < argc; i++) {
    if (argv[i] != nullptr && std::string_view(argv[i]) == "--compare") return true;
    if (argv[i] != nullptr && std::string_view(argv[i]) == "--") return false;
  }
  return false;
}

int run_mpi_comparison(int argc, char** argv) {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  compare::set_program_name(program);
  // Every process must follow one plan: a job started with other words
  // for some process (an MPMD command line) is refused by all.
  std::string words;
  for (int i = 1; i < argc; i++) words = results::concat({words, argv[i], "\n"});
  const auto mine = static_cast<unsigned long long>(std::hash<std::string>{}(words));
  unsigned long long low = 0, high = 0;
  MPI_Allreduce(&mine, &low, 1, MPI_UNSIGNED_LONG_LONG, MPI_MIN, MPI_COMM_WORLD);
  MPI_Allreduce(&mine, &high, 1, MPI_UNSIGNED_LONG_LONG, MPI_MAX, MPI_COMM_WORLD);
  if (low != high) {
    if (rank == 0) {
      std::cerr << program
                << ": the processes were started with different command lines; every process "
                   "of a comparison needs the same (nothing was run)\n";
    }
    return 2;
  }
  compare::Options options;
  // Every process reads the same words and comes to the same end.
  if (const int status = read_command_line(argc, argv, rank == 0, options); status >= 0) {
    return status;
  }
  // Blocked from here on every process, so that a signal is taken between
  // blocks, never inside one, and every process stops at the same step.
  compare::install_signal_handlers();
  JobClients clients(
      MPI_COMM_WORLD,
      engine::plan_figures(static_cast<int>(options.directories.size()), options.blocks.latency, 1,
                           options.blocks.block_seconds, true));
  int status = 0;
  if (rank != 0) {
    status = clients.follow_orders(options.blocks.block_seconds);
  } else {
    status = compare::blocks::run_blocks_comparison(options, std::cout, std::cerr, ::isatty(2) == 1,
                                                    &clients);
    clients.finish();
  }
  if (clients.broken()) {
    // An exchange was left outstanding when the others stopped answering:
    // MPI cannot be finalised, and Open MPI is ending the job anyway. A
    // process other than 0 waits for that end rather than hastening it
    // (Open MPI kills every process at once when another one exits), so
    // that process 0 has the time to summarise.
    std::cout.flush();
    std::cerr.flush();
    if (rank != 0) {
      const timespec pause{5, 0};
      nanosleep(&pause, nullptr);
    }
    std::_Exit(status);
  }
  return status;
}
