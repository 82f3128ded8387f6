// Helpers shared by the results tool's tests: fixtures, runs, temporary
// directories, running the built tool and reading CSV back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "results/figure.hpp"
#include "results/load.hpp"

namespace results_test {

std::string fixture_path(const std::string& name);
std::string read_file(const std::string& path);

// A fixture parsed as if it had the given name (its own when empty).
results::LoadedFile load_fixture(const std::string& name, const std::string& as = "");

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ToolResult {
  int status = -1;  // exit status, -1 if the tool did not exit normally
  std::string out;
  std::string err;
};

// Runs the built tool with these arguments and this standard input.
ToolResult run_tool(const std::vector<std::string>& args, const std::string& input = "");

// RFC 4180 records with their fields.
std::vector<std::vector<std::string>> parse_csv(const std::string& text);

// The numbers that end in the given suffix on the report's lines, e.g. every
// number before " MB/sec." or " Secs.", in report order.
std::vector<double> printed_numbers(const std::string& report, const std::string& suffix);

}  // namespace results_test
