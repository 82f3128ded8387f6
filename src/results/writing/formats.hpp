// The tool's output formats: one table that the command line offers and
// main writes through.
#pragma once

#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

using Writer = void (*)(std::ostream& out, const std::vector<Run>& runs);

struct OutputFormat {
  std::string_view flag;  // the option that asks for it, empty for the default
  std::string_view help;
  Writer write;
};

// The default first, then the formats an option selects; at most one of
// those may be given.
std::span<const OutputFormat> output_formats();

}  // namespace results
