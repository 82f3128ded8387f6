// Parsing and formatting of numbers without locale or overrun.
#include "results/reading/number.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace results {

std::optional<double> parse_number(std::string_view word) {
  double value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // Comparing ptr with end demands that the whole word be used, so "5x" is refused rather than
  // read as 5. A value out of a double's range is refused through ec.
  if (ec != std::errc() || ptr != end || word.empty()) return std::nullopt;
  return value;
}

std::optional<double> parse_scaled(std::string_view word, int power) {
  std::optional<double> plain = parse_number(word);
  // "inf" and "nan" have no exponent to move and come back as they are; a word that is no number
  // comes back as nothing.
  if (!plain || !std::isfinite(*plain)) return plain;
  // Move the decimal exponent instead of multiplying, which would round twice.
  std::string_view mantissa = word;
  long exponent = 0;
  // With power 6, "8.38861e+06" splits into "8.38861" and 6 and is rebuilt as "8.38861e12". A word
  // without an exponent keeps 0 and just gains "e6".
  std::size_t e = word.find_first_of("eE");
  if (e != std::string_view::npos) {
    mantissa = word.substr(0, e);
    std::string_view digits = word.substr(e + 1);
    // from_chars does not accept a leading plus sign, which printf writes in "e+06".
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, exponent);
    if (ec != std::errc() || ptr != end) return std::nullopt;
  }
  // Keeps the sum below far from overflow for any modest power, even where long has 32 bits.
  if (exponent > 100000 || exponent < -100000) return std::nullopt;
  std::string shifted(mantissa);
  shifted += 'e';
  shifted += std::to_string(exponent + power);
  return parse_number(shifted);
}

std::optional<int> parse_count(std::string_view word) {
  int value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // from_chars reads a minus sign for a signed type, so negative values have to be refused
  // separately.
  if (ec != std::errc() || ptr != end || word.empty() || value < 0) return std::nullopt;
  return value;
}

std::string format_number(double value) {
  // Tested first so that a NaN has one spelling, whatever its sign or payload.
  if (std::isnan(value)) return "nan";
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // 17 significant digits are enough for any double to read back unchanged, so the fallback keeps
  // that promise, though not the shortest text.
  if (ec != std::errc()) return format_significant(value, 17);
  return std::string(buffer, ptr);
}

std::string format_significant(double value, int digits) {
  if (std::isnan(value)) return "nan";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}

}  // namespace results
