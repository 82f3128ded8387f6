// The command-line side of read_count, for the programs' mains, which link
// CLI11: the option is taken as text and checked as a count.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "comparing/count_option.hpp"

namespace compare {

// Adds --name N; the text is checked here and converted with read_count
// after parsing.
inline CLI::Option* add_count_option(CLI::App& app, const std::string& name, std::string& text,
                                     std::uint64_t min, std::uint64_t max,
                                     const std::string& help) {
  CLI::Validator decimal(
      [min, max](std::string& value) { return read_count(value, min, max).problem; }, "COUNT");
  return app.add_option(name, text, help)->type_name("N")->check(decimal);
}

}  // namespace compare
