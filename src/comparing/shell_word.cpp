// Three forms, the plainest that is exact: bare, '...', $'...'.
#include "comparing/shell_word.hpp"

#include <cstdio>

#include "results/model/printable.hpp"

namespace compare {

namespace {

bool bare_safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+' || c == ':' || c == ',';
}

// Bidirectional embeddings, overrides and isolates (U+202A-U+202E,
// U+2066-U+2069) reorder what the terminal shows; they are valid UTF-8, so
// printable() lets them through, and the quoting below must not.
bool holds_reordering(std::string_view raw) {
  for (std::size_t i = 0; i + 2 < raw.size(); i++) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(raw[i + k]); };
    if (b(0) != 0xE2) continue;
    if (b(1) == 0x80 && b(2) >= 0xAA && b(2) <= 0xAE) return true;
    if (b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9) return true;
  }
  return false;
}

}  // namespace

std::string shell_word(std::string_view raw) {
  bool bare = !raw.empty();
  for (char c : raw) bare = bare && bare_safe(c);
  if (bare) return std::string(raw);
  // printable() changes a name exactly when it holds a byte that is not
  // part of a printable character; a backslash would read as an escape.
  bool quotable = results::printable(raw) == raw && raw.find('\\') == std::string_view::npos &&
                  !holds_reordering(raw);
  if (quotable) {
    std::string out = "'";
    for (char c : raw) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  std::string out = "$'";
  for (char c : raw) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "'";
}

}  // namespace compare
