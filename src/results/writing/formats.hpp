// The tool's output formats: one table that the command line offers and
// main writes through.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "results/model/analysis.hpp"

namespace results {

// Writes the runs side by side, or their groups' statistics when the
// analysis asks for them.
using Writer = void (*)(std::ostream& out, const Analysis& analysis);

struct OutputFormat {
  std::string_view flag;  // the option that asks for it, empty for the default
  std::string_view help;
  Writer write;
};

// The default first, then the formats an option selects; at most one of
// those may be given.
std::span<const OutputFormat> output_formats();

// Every group's statistics as CSV (--stats-csv), whether or not the
// analysis shows them elsewhere.
void statistics_csv(std::ostream& out, const Analysis& analysis);

}  // namespace results
