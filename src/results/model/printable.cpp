// Escaping of names and lines for the terminal.
#include "results/model/printable.hpp"

#include <cstdio>

#include "common/hidden_controls.hpp"

namespace results {

namespace {

// Length of the valid UTF-8 character (not a control character, a
// bidirectional control, a surrogate or U+FFFE/U+FFFF) starting at text[i],
// or 0 if there is none.
std::size_t valid_character(std::string_view text, std::size_t i) {
  if (hidden_control_length(text, i) != 0) return 0;
  auto byte = [&](std::size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0x100;
  };
  auto tail = [&](std::size_t k) { return byte(k) >= 0x80 && byte(k) <= 0xBF; };
  unsigned lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    unsigned high = lead == 0xED ? 0x9F : 0xBF;
    if (byte(1) < low || byte(1) > high || !tail(2)) return 0;
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high || !tail(2) || !tail(3)) return 0;
    return 4;
  }
  return 0;
}

// The text with what cannot be shown escaped; with backslashes doubled
// too when the text must be recoverable from its escaped form.
std::string escape(std::string_view text, bool double_backslashes) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t length = valid_character(text, i)) {
      if (double_backslashes && text[i] == '\\') out += '\\';
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    char c = text[i++];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string printable(std::string_view text) { return escape(text, false); }

std::string escaped(std::string_view text) { return escape(text, true); }

std::string excerpt(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return printable(text);
  // Do not cut a UTF-8 character in two.
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
  std::string out = printable(text.substr(0, cut));
  out += "...";
  return out;
}

}  // namespace results
