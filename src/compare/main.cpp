// ulvane-yelb-compare: runs the benchmark several times in each of two or
// more directories, in an order that spreads drift over all of them, and
// tells which headline figures differ.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "compare/comparison.hpp"
#include "compare/count_option_cli.hpp"
#include "compare/shell_word.hpp"
#include "results/level_option.hpp"
#include "results/model/concat.hpp"

namespace {

constexpr const char* program = "ulvane-yelb-compare";

std::string help_text() {
  return results::concat(
      {"Runs the benchmark ulvane-yelb N times in each directory, in interleaved order\n"
       "(A B B A A B ...), each run in a fresh subdirectory that is removed afterwards, keeps\n"
       "every results file and each directory's environment.json in OUT/<label>/, and prints\n"
       "the medians of each test's single-thread and overall rates with Holm-corrected\n"
       "Mann-Whitney verdicts. Progress goes to standard error, the summary to standard\n"
       "output. The default N is the smallest with which the corrected test can reach a\n"
       "verdict at --alpha on the 12 x (directories - 1) headline figures: 6 for two\n"
       "directories at 0.05, 7 for three. Exit status: 0 when every run succeeded, 1 when a\n"
       "run failed or gave no figures, something was left in a measured directory or the\n"
       "summary could not be written, 2 when refused before running anything, 128 + the\n"
       "signal on SIGINT, SIGTERM, SIGHUP or SIGPIPE (130, 143, 129, 141)."});
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{help_text(), program};
  app.footer(
      "Examples:\n"
      "  ulvane-yelb-compare /srv/disk /dev/shm\n"
      "  ulvane-yelb-compare --runs 3 --threads 1 --out cmp --svg cmp.svg /mnt/ext4 /mnt/xfs\n"
      "  ulvane-yelb-results cmp/*/        # the full table afterwards");
  compare::Options options;
  std::string order = "interleaved", runs_text, threads_text;
  app.add_option("directories", options.directories,
                 "The directories to measure, the first the reference")
      ->type_name("DIR_A DIR_B [DIR ...]")
      ->required()
      ->expected(2, 64);
  compare::add_count_option(
      app, "--runs", runs_text, 2, 100000,
      "Runs per directory, at least 2 (default: the fewest that can reach a verdict)");
  compare::add_count_option(app, "--threads", threads_text, 1, 128,
                            "OMP_NUM_THREADS for every run (default: the environment as it is)")
      ->type_name("T");
  app.add_option("--order", order,
                 "interleaved (default): A B B A A B ...; sequential: A A A ... B B B ..., which "
                 "mistakes drift over time for a difference and is there to show it")
      ->type_name("interleaved|sequential")
      ->check(CLI::IsMember({"interleaved", "sequential"}));
  results::add_alpha_option(app, options.alpha,
                            "Family-wise significance level of the verdicts (default 0.05)");
  app.add_option("--out", options.out,
                 "Folder for the results files, new or empty, not inside a measured directory "
                 "(default: ./ulvane-yelb-compare-<date>-<time>)")
      ->type_name("DIR");
  app.add_option("--svg", options.svg, "Also draw the chart of the groups into FILE")
      ->type_name("FILE");
  app.add_option("--benchmark", options.benchmark,
                 "The benchmark to run (default: ulvane-yelb beside this program, else on PATH)")
      ->type_name("PATH");
  app.set_version_flag("--version", results::concat({program, " ", ULVANE_YELB_COMPARE_VERSION}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int status = app.exit(error);
    return status == 0 ? 0 : compare::exit_refused;
  }
  options.order = *compare::parse_order(order);
  // Checked as counts while parsing; read here.
  if (!runs_text.empty()) options.runs = *compare::read_count(runs_text, 2, 100000).value;
  if (!threads_text.empty()) {
    options.threads = static_cast<int>(*compare::read_count(threads_text, 1, 128).value);
  }
  for (int i = 0; i < argc; i++) {
    if (i > 0) options.command_line += ' ';
    options.command_line += compare::shell_word(argv[i]);
  }
  return compare::run_comparison(options, std::cout, std::cerr, ::isatty(2) == 1);
}
