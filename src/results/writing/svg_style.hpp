// What the SVG charts share: the groups' colours, coordinates written
// with one decimal, and the document's head.
#pragma once

#include <array>
#include <cstdio>
#include <ostream>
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

// The XML declaration, the opening svg element of width x height pixels,
// a white background and the bold title at the top left, inside margin.
// title is written as it is: the callers' titles are fixed texts.
inline void write_svg_head(std::ostream& out, double width, double height, double margin,
                           const char* title) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << px(width) << "\" height=\""
      << px(height) << "\" viewBox=\"0 0 " << px(width) << ' ' << px(height)
      << "\" font-family=\"sans-serif\">\n"
      << "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << px(margin) << "\" y=\"" << px(margin + 20)
      << "\" font-size=\"18\" font-weight=\"bold\">" << title << "</text>\n";
}

}  // namespace results
