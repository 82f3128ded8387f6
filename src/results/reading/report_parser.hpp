// Reads the report in a results file into figures, line by line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

// A problem with one line (line >= 1) or with the whole file (line 0).
struct Diagnostic {
  int line;
  std::string reason;
};

struct ParsedReport {
  std::optional<int> threads;      // from "Thread(s): T"
  std::optional<int> processes;    // from "Process(es): N" of an MPI run
  std::vector<std::string> hosts;  // from "Rank:N Host: NAME", by rank
  std::vector<Figure> figures;
  std::vector<Diagnostic> diagnostics;  // the first max_diagnostics problems
  std::size_t unlisted = 0;             // problems beyond those
};

inline constexpr std::size_t max_diagnostics = 100;

// Keeps every figure it can place and notes every line it cannot; never
// throws on any input.
ParsedReport parse_report(std::string_view text);

}  // namespace results
