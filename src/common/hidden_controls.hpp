// Characters that are valid UTF-8 yet act on a terminal or on how text is
// laid out rather than showing: the C1 controls (U+0080 to U+009F; U+009B is
// an 8-bit CSI) and the bidirectional embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069), which can make a name read as
// another. Every program escapes them wherever it escapes control bytes.
#pragma once

#include <cstddef>
#include <string_view>

// The length in bytes of the UTF-8 encoding of such a character starting at
// text[i] (2 or 3), or 0 when none starts there.
inline std::size_t hidden_control_length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0x100;
  };
  if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
  if (byte(0) != 0xE2) return 0;
  if (byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) return 3;
  if (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 3;
  return 0;
}

// The code point of the character hidden_control_length() found at text[i].
inline unsigned hidden_control_code_point(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]) & 0x3Fu; };
  if (hidden_control_length(text, i) == 2) return 0x80u | byte(1);
  return 0x2000u | (byte(1) << 6) | byte(2);
}
