// What the command line asks of a comparison: the settings both methods
// share, and each method's own in a header of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "comparing/blocks/blocks_options.hpp"
#include "comparing/plan.hpp"
#include "comparing/runs_options.hpp"

namespace compare {

struct Options {
  Method method = Method::blocks;
  std::vector<std::string> directories;
  std::optional<int> threads;
  double alpha = 0.05;
  std::string out;  // empty: a new folder named by the time in the current directory
  std::string svg;  // empty: no chart
  std::string command_line;
  std::string version;  // this program's, for the environments
  RunsOptions runs;
  blocks::BlocksOptions blocks;
};

inline constexpr int exit_all_ran = 0;
inline constexpr int exit_run_failed = 1;
inline constexpr int exit_refused = 2;
// Blocks: everything ran, but the time budget ended a figure before its
// first stage was in, or before it began.
inline constexpr int exit_out_of_time = 3;

}  // namespace compare
