// A command-line check shared by the programs that take a level: CLI11's
// range check alone lets NaN through, since every comparison with it is
// false. Header-only, for the programs' mains, which link CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

namespace results {

// Rejects "nan" (and "inf") for a floating-point option.
inline const CLI::Validator finite_number(
    [](std::string& text) -> std::string {
      double value = 0;
      if (CLI::detail::lexical_cast(text, value) && std::isfinite(value)) return "";
      return "Value " + text + " is not a finite number";
    },
    "FINITE");

}  // namespace results
