// The blocks method's options on a command line, for the mains of both
// programs that compare directories (which link CLI11): the same options,
// checks and help, the help tagged "blocks: " where the program has
// another method too.
#pragma once

#include <CLI/CLI.hpp>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "comparing/blocks/blocks_options.hpp"
#include "comparing/plan.hpp"
#include "results/level_option.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/usage_error.hpp"

namespace compare::blocks {

// A help text: "blocks: " + text when tagged, else text with a capital.
inline std::string blocks_help(bool tagged, std::string text) {
  if (tagged) return "blocks: " + text;
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Adds --block-seconds, --time (its text into time, read by take_time)
// --precision and --margin, in that order.
inline void add_blocks_options(CLI::App& app, BlocksOptions& blocks, std::string& time,
                               bool tagged) {
  app.add_option("--block-seconds", blocks.block_seconds,
                 blocks_help(tagged, "the length each block is scaled to (default 0.05)"))
      ->type_name("S")
      ->check(results::finite_number)
      ->check(CLI::Range(0.001, 10.0));
  app.add_option("--time", time,
                 blocks_help(tagged,
                             "the whole comparison's time, an integer followed by s, m or h "
                             "(default 5m)"))
      ->type_name("D");
  app.add_option("--precision", blocks.precision,
                 blocks_help(tagged, "the interval's half-width aimed at, in % (default 5)"))
      ->type_name("P")
      ->check(results::finite_number)
      ->check(CLI::Range(0.01, 100.0));
  app.add_option("--margin", blocks.margin,
                 blocks_help(tagged, "differences within +-M % count as equal (default 0)"))
      ->type_name("M")
      ->check(results::finite_number)
      ->check(CLI::Range(0.0, 100.0));
}

// Reads --time's text against the shortest budget into blocks; nothing
// when it is good, else the usage error's status, told on err.
inline std::optional<int> take_time(const std::string& time, double shortest, BlocksOptions& blocks,
                                    std::ostream& err, const char* program) {
  const TimeBudget budget = read_time_budget(time, shortest);
  if (!budget.seconds) {
    return results::usage_error(
        err, program,
        results::concat({"--time ", results::excerpt(time, 40), ": ", budget.problem}));
  }
  blocks.time_seconds = *budget.seconds;
  return std::nullopt;
}

}  // namespace compare::blocks
