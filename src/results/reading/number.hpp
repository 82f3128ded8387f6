// Numbers as the report prints them (printf %g) and as the tool writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace results {

// A whole word such as "54052.3", "8.38861e+06", "inf" or "-nan".
std::optional<double> parse_number(std::string_view word);

// The word's value times 10^power, rounded once from the decimal text, so
// "0.56665" scaled by 6 is exactly 566650.
std::optional<double> parse_scaled(std::string_view word, int power);

// A non-negative decimal integer that fits an int, e.g. a thread number.
std::optional<int> parse_count(std::string_view word);

// The shortest text that reads back as the same double; "inf", "-inf", "nan".
std::string format_number(double value);

// printf-style %.<digits>g, for tables and labels.
std::string format_significant(double value, int digits);

}  // namespace results
