// Digits only, accumulated with an overflow check.
#include "comparing/count_option.hpp"

#include "results/model/printable.hpp"

namespace compare {

CountReading read_count(std::string_view text, std::uint64_t min, std::uint64_t max) {
  const std::string range = " (" + std::to_string(min) + " to " + std::to_string(max) + ")";
  const std::string shown = results::excerpt(text, 40);
  CountReading reading;
  bool digits = !text.empty();
  std::uint64_t value = 0;
  bool too_large = false;
  for (char c : text) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so value never wraps: with value 1844674407370955161, a digit of 5
    // still fits and gives UINT64_MAX, while 6 sets too_large. The loop goes on after that, so a
    // later letter still makes the text "not a whole number" and not merely out of range.
    if (value > (UINT64_MAX - digit) / 10) too_large = true;
    if (!too_large) value = value * 10 + digit;
  }
  if (!digits) {
    reading.problem = "Value " + shown + " is not a whole number in decimal digits" + range;
  } else if (too_large || value < min || value > max) {
    reading.problem = "Value " + shown + " not in range" + range;
  } else {
    reading.value = value;
  }
  return reading;
}

}  // namespace compare
