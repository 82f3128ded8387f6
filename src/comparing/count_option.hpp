// Counts on the command line (--runs, --threads, ...) are whole numbers in
// decimal digits and nothing else: "010" is ten, and "1e1", "3.0", "0x10",
// "+5" or " 5" are refused as not being one, rather than as out of range
// or quietly read some other way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace compare {

struct CountReading {
  std::optional<std::uint64_t> value;  // when the text is a count in range
  std::string problem;                 // else why not, for "--name: " + problem
};

CountReading read_count(std::string_view text, std::uint64_t min, std::uint64_t max);

}  // namespace compare
