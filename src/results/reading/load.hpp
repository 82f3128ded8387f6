// Reading results files from disk into runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/figure.hpp"
#include "results/reading/report_parser.hpp"

namespace results {

struct LoadedFile {
  Run run;
  std::vector<Diagnostic> diagnostics;
  std::size_t unlisted = 0;  // diagnostics not kept

  bool usable() const { return !run.figures.empty(); }
};

// A results file is a few kilobytes; anything this large is something else.
inline constexpr std::size_t max_results_file_bytes = 16u << 20;

// Never throws for a bad file: problems come back as diagnostics.
LoadedFile load_results_file(const std::string& path);

// The same for a report already in memory.
LoadedFile load_results_text(const std::string& path, std::string_view text);

// Names separated by NUL bytes, as find -print0 writes them; empty entries
// are skipped.
std::vector<std::string> split_null_separated(std::string_view list);

}  // namespace results
