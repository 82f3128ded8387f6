// A whole comparison: checks, runs in order, results moved into the output
// folder, environments recorded, and the summary.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "compare/plan.hpp"

namespace compare {

struct Options {
  std::vector<std::string> directories;
  std::size_t runs = 0;  // per directory; 0 for the default
  std::optional<int> threads;
  Order order = Order::interleaved;
  double alpha = 0.05;
  std::string out;        // empty: a new folder named by the time in the current directory
  std::string svg;        // empty: no chart
  std::string benchmark;  // empty: beside this program, else on PATH
  std::string command_line;
  // The blocks method's own settings.
  Method method = Method::blocks;
  double block_seconds = 0.05;  // the length a block is scaled to
  double time_seconds = 300;    // the whole comparison's budget
  double precision = 5;         // %, the half-width aimed at
  double margin = 0;            // %, within which two directories count as equal
  std::string version;          // this program's, for the environments
};

inline constexpr int exit_all_ran = 0;
inline constexpr int exit_run_failed = 1;
inline constexpr int exit_refused = 2;

// Runs the comparison; returns the exit status: 0 when every run succeeded,
// 1 when one failed, 2 when refused before running anything, 128 + the
// signal when interrupted by SIGINT or SIGTERM.
int run_comparison(const Options& options, std::ostream& out, std::ostream& err,
                   bool err_is_terminal);

}  // namespace compare
