// ulvane-yelb-results: reads benchmark results files and compares them in a
// table, exports their figures as CSV or JSON, or charts them as SVG.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "results/comparison.hpp"
#include "results/concat.hpp"
#include "results/csv_writer.hpp"
#include "results/display.hpp"
#include "results/json_writer.hpp"
#include "results/load.hpp"
#include "results/problems.hpp"
#include "results/svg_chart.hpp"

namespace {

constexpr int exit_unusable = 1;
constexpr int exit_usage = 2;
constexpr const char* program = "ulvane-yelb-results";

struct Options {
  std::vector<std::string> files;
  bool null_separated = false;
  bool csv = false;
  bool json = false;
  std::string output;
  std::string svg;
};

// Writes with the given writer to the file, or to standard output when the
// name is empty; false (after saying why) when the output failed.
template <typename Writer>
bool write_to(const std::string& name, Writer writer) {
  if (name.empty()) {
    writer(std::cout);
    std::cout.flush();
    if (std::cout) return true;
    std::cerr << program << ": cannot write to standard output\n";
    return false;
  }
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  if (file) {
    writer(file);
    file.close();
  }
  if (file) return true;
  std::cerr << program << ": cannot write " << results::printable(name) << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Reads ulvane-yelb results files and compares the runs side by side (the default),\n"
      "or writes every figure as CSV or JSON in fixed units, and can draw a bar chart.\n"
      "Problems are reported as FILE:LINE: reason on standard error. Exit status: 0 when\n"
      "at least one file gave figures, 1 when none did, 2 on bad usage.",
      program};
  app.footer(
      "Examples:\n"
      "  ulvane-yelb-results results_ulvane_yelb_mac*\n"
      "  find runs -name 'results_ulvane_yelb_mac*' -print0 | ulvane-yelb-results -0 --csv\n"
      "  ulvane-yelb-results --json -o figures.json --svg chart.svg results_ulvane_yelb_mac*");
  Options options;
  app.add_option("files", options.files, "Results files to read (names may hold newlines)")
      ->type_name("FILE");
  app.add_flag("-0,--null", options.null_separated,
               "Also read file names from standard input, each ended by a NUL byte "
               "(as find -print0 writes them)");
  CLI::Option* csv = app.add_flag("--csv", options.csv, "Write one CSV record per figure");
  app.add_flag("--json", options.json, "Write one JSON object per figure")->excludes(csv);
  app.add_option("-o,--output", options.output,
                 "Write the table, CSV or JSON to FILE instead of standard output")
      ->type_name("FILE");
  app.add_option("--svg", options.svg,
                 "Also draw a bar chart of the single-thread and overall rates into FILE")
      ->type_name("FILE");
  app.set_version_flag("--version", results::concat({program, " ", ULVANE_YELB_RESULTS_VERSION}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : exit_usage;
  }

  if (options.null_separated) {
    std::string list{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    for (std::string& name : results::split_null_separated(list)) {
      options.files.push_back(std::move(name));
    }
  } else if (options.files.empty()) {
    std::cerr << program << ": no results files given (see --help)\n";
    return exit_usage;
  }

  if (options.files.empty()) {
    std::cerr << program << ": no file names on standard input\n";
    return exit_unusable;
  }

  std::vector<results::Run> runs;
  for (const std::string& name : options.files) {
    results::LoadedFile file = results::load_results_file(name);
    results::print_problems(std::cerr, file);
    if (file.usable()) runs.push_back(std::move(file.run));
  }
  if (runs.empty()) {
    std::cerr << program << ": no figures could be read\n";
    return exit_unusable;
  }

  bool written = write_to(options.output, [&](std::ostream& out) {
    if (options.csv) {
      results::write_csv(out, runs);
    } else if (options.json) {
      results::write_json(out, runs);
    } else {
      results::write_comparison(out, runs);
    }
  });
  if (!options.svg.empty()) {
    written =
        write_to(options.svg, [&](std::ostream& out) { results::write_svg(out, runs); }) && written;
  }
  return written ? 0 : exit_unusable;
}
