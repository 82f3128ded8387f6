// Helpers shared by the results tool's tests: fixtures, runs, temporary
// directories, running the built tool and reading CSV back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../common/files.hpp"
#include "results/model/figure.hpp"
#include "results/reading/load.hpp"
#include "results/reading/report_parser.hpp"

namespace results_test {

using test_support::read_file;
using test_support::TempDir;

std::string fixture_path(const std::string& name);

// A fixture parsed as if it had the given name (its own when empty).
results::LoadedFile load_fixture(const std::string& name, const std::string& as = "");

struct ToolResult {
  int status = -1;  // exit status, -1 if the tool did not exit normally
  std::string out;
  std::string err;
};

// The value of the figure with this key, if the report has it.
std::optional<double> value_of(const results::ParsedReport& report, const results::FigureKey& key);

// Every diagnostic as "LINE: reason", one a line, for failure messages.
std::string all_reasons(const results::ParsedReport& report);

// Runs the built tool with these arguments and this standard input.
ToolResult run_tool(const std::vector<std::string>& args, const std::string& input = "");

// RFC 4180 records with their fields.
std::vector<std::vector<std::string>> parse_csv(const std::string& text);

// A text field of the results tool's CSV export taken back as the manual
// tells: one leading ' off, then \\, \n, \t, \r and \xHH undone. Throws
// on a backslash followed by anything else, which the export never writes.
std::string recovered_text(const std::string& field);

// The numbers that end in the given suffix on the report's lines, e.g. every
// number before " MB/sec." or " Secs.", in report order.
std::vector<double> printed_numbers(const std::string& report, const std::string& suffix);

}  // namespace results_test
