// What the SVG charts share: the groups' colours and coordinates written
// with one decimal.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace results {

// Group g's colour is palette[g % palette.size()].
inline constexpr std::array<const char*, 10> palette{"#4e79a7", "#f28e2b", "#e15759", "#76b7b2",
                                                     "#59a14f", "#edc948", "#b07aa1", "#ff9da7",
                                                     "#9c755f", "#bab0ac"};

// A coordinate or length in pixels, "123.4".
inline std::string px(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

}  // namespace results
