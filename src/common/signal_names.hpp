// The names of the signals that end a comparison, as its summary and its
// comparison.json give them and as the results tool reads them back: one
// table, so that what one program writes the other can read. A number the
// table does not hold is written "signal N".
#pragma once

#include <charconv>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

struct SignalName {
  int number;
  std::string_view name;
};

// The signals that end a comparison with its clean-up, in the order the
// manual names them.
inline constexpr SignalName ending_signals[] = {
    {SIGINT, "SIGINT"},
    {SIGTERM, "SIGTERM"},
    {SIGHUP, "SIGHUP"},
    {SIGPIPE, "SIGPIPE"},
};

// Numbers "signal N" may carry: the kernel's signals, real-time ones included.
inline constexpr int largest_signal_number = 64;

// "SIGINT", ..., or "signal N" for any other number.
inline std::string signal_name(int number) {
  for (const SignalName& known : ending_signals) {
    if (known.number == number) return std::string(known.name);
  }
  return "signal " + std::to_string(number);
}

// The number a name written by signal_name stands for: a name of the
// table, or "signal N" with N from 1 to largest_signal_number in decimal
// digits (one the table names is written by its name, so "signal 2" is
// not one); nothing for anything else.
inline std::optional<int> signal_number(std::string_view text) {
  for (const SignalName& known : ending_signals) {
    if (known.name == text) return known.number;
  }
  constexpr std::string_view prefix = "signal ";
  if (!text.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  if (digits.empty() || digits.size() > 2 || digits.front() == '0') return std::nullopt;
  int number = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, number);
  if (ec != std::errc() || ptr != end || number < 1 || number > largest_signal_number) {
    return std::nullopt;
  }
  if (signal_name(number) != text) return std::nullopt;
  return number;
}
