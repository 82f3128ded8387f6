// The significance level option that the results tool and the comparison
// both take, with the same bounds and checks. Header-only, for the
// programs' mains, which link CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

namespace results {

// A level above one half would call a coin toss significant; below one in
// a million it takes 12 or more runs a group, more than anyone repeats.
inline constexpr double min_alpha = 1e-6;
inline constexpr double max_alpha = 0.5;

// Rejects "nan" (and "inf") for a floating-point option: CLI11's range
// check alone lets NaN through, since every comparison with it is false.
inline const CLI::Validator finite_number(
    [](std::string& text) -> std::string {
      double value = 0;
      if (CLI::detail::lexical_cast(text, value) && std::isfinite(value)) return "";
      return "Value " + text + " is not a finite number";
    },
    "FINITE");

// Adds --alpha LEVEL, a finite number from min_alpha to max_alpha.
inline CLI::Option* add_alpha_option(CLI::App& app, double& alpha, const std::string& help) {
  return app.add_option("--alpha", alpha, help)
      ->type_name("LEVEL")
      ->check(finite_number)
      ->check(CLI::Range(min_alpha, max_alpha));
}

}  // namespace results
