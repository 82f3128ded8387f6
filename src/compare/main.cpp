// ulvane-yelb-compare: compares two or more directories, by default in
// paired short blocks of the benchmark's own calls measured in this
// process (a ratio with its interval per headline figure), or by whole
// runs of the benchmark in an order that spreads drift over all of them.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "compare/count_option_cli.hpp"
#include "comparing/blocks/blocks_comparison.hpp"
#include "comparing/blocks/blocks_options_cli.hpp"
#include "comparing/comparison.hpp"
#include "comparing/messages.hpp"
#include "comparing/plan.hpp"
#include "comparing/shell_word.hpp"
#include "engine/budget.hpp"
#include "results/level_option.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/usage_error.hpp"

namespace {

// Parses the command line into one set of options and hands it to one of the two comparison
// methods, whose return value becomes the exit status. Counts, the time and the order are taken as
// text and converted only after parsing. The method is settled before them, because both the least
// number of directories and the shortest time accepted depend on it. Each refusal here returns
// before a comparison starts.
constexpr const char* program = compare::compare_program_name;

// The default run counts, the number of headline figures and the exit statuses are fixed text
// here, so a change to any of them in the code must be repeated by hand.
std::string help_text() {
  return results::concat(
      {"Compares the directories' file-system speed. --method blocks (the default): runs the\n"
       "benchmark's own calls in short blocks, alternated between the directories\n"
       "(A B B A, B A A B), every test in one thread and in a team, and prints for each\n"
       "headline figure the ratio directory / reference with its simultaneous interval and a\n"
       "verdict (higher, lower, equal, undecided), within about --time; OUT gets blocks.csv,\n"
       "comparison.json and each directory's environment.json.\n\n"
       "--method runs: runs the benchmark ulvane-yelb N times in each directory, in\n"
       "interleaved order (A B B A A B ...), each run in a fresh subdirectory that is removed\n"
       "afterwards, keeps every results file and each directory's environment.json in\n"
       "OUT/<label>/, and prints the medians of each test's single-thread and overall rates\n"
       "with Holm-corrected Mann-Whitney verdicts. The default N is the smallest with which\n"
       "the corrected test can reach a verdict at --alpha on the 12 x (directories - 1)\n"
       "headline figures: 6 for two directories at 0.05, 7 for three.\n\n"
       "Progress goes to standard error, the summary to standard output. Exit status: 0 when\n"
       "everything was measured, 1 when a run failed or gave no figures, a call failed in a\n"
       "block, something was left in a measured directory or the summary could not be\n"
       "written, 2 when refused before running anything (a directory another comparison\n"
       "or run is measuring included), 3 (blocks) when the time left a figure not started\n"
       "or cut short, 128 + the signal on SIGINT, SIGTERM, SIGHUP or SIGPIPE (130, 143,\n"
       "129, 141)."});
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{help_text(), program};
  app.footer(
      "Examples:\n"
      "  ulvane-yelb-compare /srv/disk /dev/shm\n"
      "  ulvane-yelb-compare --time 2m --threads 1 --out cmp /mnt/ext4 /mnt/xfs\n"
      "  ulvane-yelb-results cmp/         # the same summary from the files\n"
      "  ulvane-yelb-compare --method runs --runs 3 --threads 1 --out cmp --svg cmp.svg /mnt/ext4 "
      "/mnt/xfs\n"
      "  ulvane-yelb-results cmp/*/        # the full table afterwards");
  compare::Options options;
  // order starts with its default because it is parsed in any case, while empty runs_text and
  // threads_text mean that the option was not given.
  std::string order = "interleaved", runs_text, threads_text;
  // A single directory passes the parser because --latency accepts one; the need for two is
  // checked below, once the method is known.
  app.add_option("directories", options.directories,
                 "The directories to measure, the first the reference")
      ->type_name("DIR_A DIR_B [DIR ...]")
      ->required()
      ->expected(1, 64);
  // Left empty rather than set to blocks, so that choose_method can tell a method that was asked
  // for from one it has to pick by the other options.
  std::string method;
  app.add_option("--method", method,
                 "blocks (default): paired short blocks in this process; runs: whole runs of the "
                 "benchmark (default when --runs, --order or --benchmark is given)")
      ->type_name("blocks|runs")
      ->check(results::one_of({"blocks", "runs"}));
  // The default is text like a typed value, so both go through the same conversion in take_time.
  std::string time = "5m";
  compare::blocks::add_blocks_options(app, options.blocks, time, true);
  app.add_flag("--latency", options.blocks.latency,
               "blocks: after the rate figures, time every call of the file cycles and the "
               "byte-wise write on its own and print their percentiles (one DIR alone: its "
               "latency only)");
  compare::add_count_option(
      app, "--runs", runs_text, 2, 100000,
      "runs: runs per directory, at least 2 (default: the fewest that can reach a verdict)");
  // The later type_name replaces the N that add_count_option sets.
  compare::add_count_option(app, "--threads", threads_text, 1, 128,
                            "The team's threads (runs: OMP_NUM_THREADS for every run; default: "
                            "the benchmark's own rule)")
      ->type_name("T");
  app.add_option(
         "--order", order,
         "runs: interleaved (default): A B B A A B ...; sequential: A A A ... B B B ..., which "
         "mistakes drift over time for a difference and is there to show it")
      ->type_name("interleaved|sequential")
      ->check(results::one_of({"interleaved", "sequential"}));
  results::add_alpha_option(app, options.alpha,
                            "Family-wise level of the verdicts and intervals (default 0.05)");
  app.add_option("--out", options.out,
                 "Folder for the results files, new or empty, not inside a measured directory "
                 "(default: ./ulvane-yelb-compare-<date>-<time>)")
      ->type_name("DIR");
  app.add_option("--svg", options.svg,
                 "Also draw the chart into FILE (blocks: each ratio with its interval)")
      ->type_name("FILE");
  app.add_option(
         "--benchmark", options.runs.benchmark,
         "runs: the benchmark to run (default: ulvane-yelb beside this program, else on PATH)")
      ->type_name("PATH");
  app.set_version_flag("--version", results::concat({program, " ", ULVANE_YELB_COMPARE_VERSION}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version as well as for mistakes, so the status returned here
    // covers all of them.
    return results::end_parse(app, error, program, std::cerr);
  }
  std::vector<std::string> given;
  for (const CLI::Option* option : app.get_options()) {
    // count() is nonzero only for options that appeared on the command line, so defaults are left
    // out, and the positional directories have no long name to list. With --runs 3 the list gets
    // "--runs".
    if (option->count() > 0 && !option->get_lnames().empty()) {
      given.push_back("--" + option->get_lnames().front());
    }
  }
  compare::MethodChoice choice = compare::choose_method(method, given);
  if (!choice.problem.empty()) return results::usage_error(std::cerr, program, choice.problem);
  options.method = choice.method;
  // One directory alone has nothing to be compared with, so it is accepted only where the blocks
  // method is to report latency.
  const bool latency_alone = options.method == compare::Method::blocks && options.blocks.latency;
  if (options.directories.size() < 2 && !latency_alone) {
    return results::usage_error(
        std::cerr, program, "two directories or more are needed (one alone only with --latency)");
  }
  // Checked as counts while parsing; read here.
  if (!threads_text.empty()) {
    // Dereferenced without a test because the same bounds were checked while parsing; a change to
    // the limits must be made in both places, or the value could be empty.
    options.threads = static_cast<int>(*compare::read_count(threads_text, 1, 128).value);
  }
  // The blocks' budget must hold every figure's first stage, with the
  // team the comparison will have.
  const double shortest =
      options.method == compare::Method::blocks
          ? engine::shortest_budget(
                static_cast<int>(options.directories.size()), options.blocks.block_seconds,
                options.blocks.latency,
                compare::expected_threads(options.threads, std::getenv("OMP_NUM_THREADS"),
                                          std::getenv("OMP_THREAD_LIMIT"),
                                          ::sysconf(_SC_NPROCESSORS_ONLN)))
          : 1;
  // A value here is the exit status of a refused time; an empty one means that the program may go
  // on.
  if (const std::optional<int> refused =
          compare::blocks::take_time(time, shortest, options.blocks, std::cerr, program)) {
    return *refused;
  }
  options.version = ULVANE_YELB_COMPARE_VERSION;
  // The parser let only the two known names through and the default is one of them, so there is a
  // value to dereference.
  options.runs.order = *compare::parse_order(order);
  if (!runs_text.empty()) options.runs.count = *compare::read_count(runs_text, 2, 100000).value;
  // Joins the arguments with single spaces, the program's own name first, each passed through
  // shell_word so that one containing spaces can still be told apart in the record.
  for (int i = 0; i < argc; i++) {
    if (i > 0) options.command_line += ' ';
    options.command_line += compare::shell_word(argv[i]);
  }
  if (options.method == compare::Method::blocks) {
    // Descriptor 2 is asked because progress goes to standard error; sending the summary to a file
    // does not change how progress is shown.
    return compare::blocks::run_blocks_comparison(options, std::cout, std::cerr, ::isatty(2) == 1);
  }
  return compare::run_comparison(options, std::cout, std::cerr, ::isatty(2) == 1);
}
