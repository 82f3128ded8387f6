// ulvane-yelb-results: reads benchmark results files and compares them in a
// table, exports their figures as CSV or JSON, or charts them as SVG.
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "results/level_option.hpp"
#include "results/model/blocks_analysis.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/blocks_files.hpp"
#include "results/reading/groups.hpp"
#include "results/reading/load.hpp"
#include "results/usage_error.hpp"
#include "results/writing/blocks_json.hpp"
#include "results/writing/blocks_summary.hpp"
#include "results/writing/estimates_csv.hpp"
#include "results/writing/forest_svg.hpp"
#include "results/writing/formats.hpp"
#include "results/writing/latency_summary.hpp"
#include "results/writing/output_file.hpp"
#include "results/writing/problems.hpp"
#include "results/writing/svg_writer.hpp"

namespace {

// Returned when the command line was accepted but the input gave no usable figures or an output
// could not be written; bad usage has its own status, 2.
constexpr int exit_unusable = 1;
constexpr const char* program = "ulvane-yelb-results";

// The parser in main writes into these fields through references, so the object has to outlive the
// parse. An option that is not given leaves its initial value here standing.
struct Options {
  std::vector<std::string> files;
  bool null_separated = false;
  // Runs parallel to results::output_formats(): entry i belongs to format i. Entry 0 stays false,
  // because main registers no flag for the first format.
  std::vector<bool> chosen;  // per output format, whether its option was given
  bool statistics = false;
  double alpha = results::default_alpha;
  // Kept as text until the groups are loaded; main converts it once the parser has limited it to
  // the two accepted words.
  std::string correction = "holm";
  std::string output;
  std::string svg;
  std::string statistics_csv;
};

// Names from -0 input: far more than any directory of runs needs.
constexpr std::size_t max_name_list_bytes = 16u << 20;

// The whole stream into text, unless it holds more than limit bytes.
bool read_bounded(std::istream& in, std::size_t limit, std::string& text) {
  char buffer[65536];
  // The last, partly filled read reports failure yet still delivers bytes, so gcount() has to be
  // asked too. With 70000 bytes the first pass takes 65536, the second fails but appends the other
  // 4464, and the third gets 0 and ends the loop. Testing read() alone would drop the tail.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each piece, so text never grows more than one buffer past limit, however long
    // the stream is. Exactly limit bytes are still accepted.
    if (text.size() > limit) return false;
  }
  return true;
}

// Writes with the given writer to the file (a regular file only, see
// writing/output_file.hpp), or to standard output when the name is empty;
// false (after saying why) when the output failed.
template <typename Writer>
bool write_to(const std::string& name, Writer writer) {
  return results::write_output(name, std::cerr, program, writer);
}

// Whether the output format that flag selects was asked for.
bool chosen(const Options& options, std::string_view flag) {
  // A format's position in this list is also its position in options.chosen, so main must have
  // sized that vector first. A flag that no format carries gives false.
  std::span<const results::OutputFormat> formats = results::output_formats();
  for (std::size_t i = 0; i < formats.size(); i++) {
    if (formats[i].flag == flag) return options.chosen[i];
  }
  return false;
}

// A paired-blocks comparison's directory: its summary again, recomputed
// from blocks.csv (with --json or --csv, its estimates as JSON or CSV),
// and its forest plot with --svg.
int print_blocks_comparison(const Options& options, const std::string& directory) {
  results::blocks::LoadedComparison loaded = results::blocks::load_blocks_comparison(directory);
  // Printed before the check below, so problems are told both when the comparison loaded and when
  // it did not.
  for (const std::string& problem : loaded.problems) {
    std::cerr << program << ": " << results::printable(problem) << '\n';
  }
  // The dereference on the next line relies on this return.
  if (!loaded.comparison) return exit_unusable;
  const results::blocks::BlocksComparison& comparison = *loaded.comparison;
  // Computed once, so the summary, the forest plot and the final check for estimates all rest on
  // the same numbers.
  const results::blocks::BlocksAnalysis analysis = results::blocks::analyse(comparison);
  // The parser lets at most one format flag through, so the order in which json and csv are tested
  // below does not matter.
  const bool json = chosen(options, "--json");
  const bool csv = chosen(options, "--csv");
  bool written = write_to(options.output, [&](std::ostream& out) {
    if (json) {
      results::blocks::write_blocks_json(out, comparison, analysis);
    } else if (csv) {
      results::blocks::write_estimates_csv(out, comparison, analysis);
    } else {
      results::blocks::write_blocks_summary(out, comparison, analysis);
      results::latency::write_latency_summary(out, comparison, analysis);
    }
  });
  if (!options.svg.empty()) {
    // The call stands before && written on purpose: the chart is attempted even if the main output
    // failed, and an earlier failure still counts. With the operands swapped, a failed summary
    // would skip the chart.
    written = write_to(options.svg,
                       [&](std::ostream& out) {
                         results::blocks::write_forest_svg(out, comparison, analysis);
                       }) &&
              written;
  }
  // A ratio needs two directories, so with fewer the latency rows alone decide whether the input
  // was usable. This check follows the writing, so the outputs have already been attempted when it
  // returns failure.
  if (comparison.directories.size() < 2) {
    // One directory: a latency comparison's distributions alone.
    if (comparison.latency.empty()) {
      std::cerr << program << ": no latency figure was read\n";
      return exit_unusable;
    }
  } else if (!analysis.any_estimate()) {
    // The number of rounds depends on how many directories were compared, hence the call instead
    // of a fixed figure in the message.
    std::cerr << program << ": no figure has the "
              << results::blocks::first_stage_rounds(
                     static_cast<int>(comparison.directories.size()))
              << " rounds an estimate needs\n";
    return exit_unusable;
  }
  return written ? 0 : exit_unusable;
}

}  // namespace

// Parses the options, then takes one of two paths: a single paired-blocks folder goes to
// print_blocks_comparison, anything else is loaded as groups, analysed once and handed to the
// chosen writers. Usage errors are settled before standard input or any results file is read.
int main(int argc, char** argv) {
  CLI::App app{
      "Reads ulvane-yelb results files and compares the runs side by side (the default),\n"
      "or writes every figure as CSV or JSON in fixed units, and can draw a bar chart.\n"
      "A directory stands for the group of results files directly inside it; groups of\n"
      "several runs get statistics per figure and a Mann-Whitney U test against the first\n"
      "(of the same thread count), with Holm-corrected verdicts on rates and ratios.\n"
      "Problems are reported as FILE:LINE: reason on standard error. Exit status: 0 when\n"
      "at least one file gave figures, 1 when none did, 2 on bad usage.\n"
      "Given the output folder of a paired-blocks comparison (ulvane-yelb-compare), it\n"
      "prints that comparison's summary again from its files (with --json or --csv, its\n"
      "estimates), and --svg draws each figure's ratio with its interval (a forest plot).",
      program};
  app.footer(
      "Examples:\n"
      "  ulvane-yelb-results results_ulvane_yelb_mac*\n"
      "  ulvane-yelb-results runs/disk runs/tmpfs\n"
      "  ulvane-yelb-results --svg forest.svg OUT   (a paired-blocks comparison's folder)\n"
      "  find runs -name 'results_ulvane_yelb_mac*' -print0 | ulvane-yelb-results -0 --csv\n"
      "  ulvane-yelb-results --json -o figures.json --svg chart.svg results_ulvane_yelb_mac*");
  Options options;
  app.add_option("files", options.files,
                 "Results files to read (names may hold newlines), or directories of them")
      ->type_name("FILE|DIR");
  app.add_flag("-0,--null", options.null_separated,
               "Also read file names from standard input, each ended by a NUL byte "
               "(as find -print0 writes them)");
  std::span<const results::OutputFormat> formats = results::output_formats();
  std::vector<CLI::Option*> format_options;
  // Sized before parsing, because the flag callbacks below assign by index and do not grow the
  // vector.
  options.chosen.assign(formats.size(), false);
  // Starts at 1: format 0 is the default and gets no flag of its own here.
  for (std::size_t i = 1; i < formats.size(); i++) {
    // The callback runs during the parse, after this loop has ended, so i is captured by value.
    // Options is captured by reference, since the flag has to land in the object main reads later.
    CLI::Option* option = app.add_flag_callback(
        std::string(formats[i].flag), [&options, i] { options.chosen[i] = true; },
        std::string(formats[i].help));
    // Each new flag excludes those registered before it, which covers every pair: the second
    // excludes the first, the third excludes the first and second.
    for (CLI::Option* other : format_options) option->excludes(other);
    format_options.push_back(option);
  }
  app.add_flag("--stats", options.statistics,
               "Statistics of each group per figure instead of the runs side by side "
               "(the default as soon as a group has several runs)");
  results::add_alpha_option(app, options.alpha,
                            "Significance level of the comparison of groups (default 0.05)");
  app.add_option("--correction", options.correction,
                 "holm (the default): verdicts on Holm-corrected p-values, which hold the chance "
                 "of any false verdict among all figures compared at the level; none: each p "
                 "on its own")
      ->type_name("holm|none")
      ->check(results::one_of({"holm", "none"}));
  app.add_option("-o,--output", options.output,
                 "Write the table, CSV or JSON to FILE instead of standard output")
      ->type_name("FILE");
  app.add_option("--svg", options.svg,
                 "Also draw a bar chart of the single-thread and overall rates into FILE (for a "
                 "paired-blocks comparison's folder, each figure's ratio with its interval)")
      ->type_name("FILE");
  app.add_option("--stats-csv", options.statistics_csv,
                 "Also write every group's statistics as CSV into FILE, one record per "
                 "statistic (--csv holds the runs' figures only)")
      ->type_name("FILE");
  app.set_version_flag("--version", results::concat({program, " ", ULVANE_YELB_RESULTS_VERSION}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also leaves parse() by an exception for --help and --version, so not everything that
    // arrives here is a mistake; end_parse supplies the status for each case.
    return results::end_parse(app, error, program, std::cerr);
  }

  // One directory holding a paired-blocks comparison: its own summary, or
  // why its files cannot give one.
  if (options.files.size() == 1 && !options.null_separated &&
      results::blocks::holds_comparison_json(options.files.front())) {
    // These options would have no effect on this path, so they are refused. count() sees only what
    // was typed, so the default level and correction do not trigger the refusal.
    for (const char* name : {"--stats", "--stats-csv", "--alpha", "--correction"}) {
      if (app.count(name) > 0) {
        return results::usage_error(std::cerr, program,
                                    results::concat({name,
                                                     " applies to results files; a paired-blocks "
                                                     "comparison keeps the settings it was "
                                                     "measured with"}));
      }
    }
    // Reached only for a lone path without -0; a comparison folder named beside other paths goes
    // through the group loading below.
    return print_blocks_comparison(options, options.files.front());
  }

  // The runs' CSV carries no statistics: asking for them with --csv
  // without saying where they go is refused rather than ignored.
  if (app.count("--csv") > 0 && options.statistics && options.statistics_csv.empty()) {
    return results::usage_error(std::cerr, program,
                                "--stats with --csv: the statistics go to a file of their own, "
                                "--stats-csv FILE");
  }

  if (options.null_separated) {
    std::string list;
    if (!read_bounded(std::cin, max_name_list_bytes, list)) {
      std::cerr << program << ": more than 16 MiB of file names on standard input\n";
      return exit_unusable;
    }
    // Names from standard input are added after those on the command line, so the latter keep
    // their place at the front.
    for (std::string& name : results::split_null_separated(list)) {
      options.files.push_back(std::move(name));
    }
  } else if (options.files.empty()) {
    return results::usage_error(std::cerr, program, "no results files given");
  }

  // Only -0 can lead here with an empty list. The command was well formed but its input held no
  // names, so this is status 1 and not a usage error.
  if (options.files.empty()) {
    std::cerr << program << ": no file names on standard input\n";
    return exit_unusable;
  }

  std::vector<results::GroupNote> notes;
  results::Analysis analysis;
  // Problems within a file are printed through the callback, while remarks about whole groups
  // collect in notes and are printed once loading is done.
  analysis.groups = results::load_groups(
      options.files,
      [](const results::LoadedFile& file) { results::print_problems(std::cerr, file); }, notes);
  for (const results::GroupNote& note : notes) {
    std::cerr << results::printable(note.label) << ": " << note.reason << '\n';
  }
  if (analysis.groups.empty()) {
    std::cerr << program << ": no figures could be read\n";
    return exit_unusable;
  }
  // A request turns statistics on, and so do groups that need them, but nothing turns them off.
  // These three settings must be in place before a writer is given analysis.
  analysis.statistics = options.statistics || results::needs_statistics(analysis.groups);
  analysis.alpha = options.alpha;
  // Dereferenced without a test because the parser admitted only "holm" and "none". A word added
  // to that check must also be known to parse_correction.
  analysis.correction = *results::parse_correction(options.correction);

  // The first format serves when no flag was given. At most one entry of chosen can be true, so
  // the loop replaces it at most once.
  results::Writer writer = formats.front().write;
  for (std::size_t i = 1; i < formats.size(); i++) {
    if (options.chosen[i]) writer = formats[i].write;
  }
  bool written = write_to(options.output, [&](std::ostream& out) { writer(out, analysis); });
  if (!options.statistics_csv.empty()) {
    // As with the chart below, the write comes before && written, so each requested file is
    // attempted whatever happened to the one before, and a single failure is enough for status 1.
    written = write_to(options.statistics_csv,
                       [&](std::ostream& out) { results::statistics_csv(out, analysis); }) &&
              written;
  }
  if (!options.svg.empty()) {
    // Figures the chart has to leave out are only told on standard error; they neither stop the
    // chart nor change the exit status.
    for (const std::string& note : results::undrawable_figures(analysis.groups)) {
      std::cerr << program << ": chart: " << note << '\n';
    }
    written = write_to(options.svg,
                       [&](std::ostream& out) { results::write_svg(out, analysis.groups); }) &&
              written;
  }
  return written ? 0 : exit_unusable;
}
