// The guard a CSV text field gets against spreadsheets: a field that a
// spreadsheet would run as a formula (it starts with =, +, -, @, or a tab
// or carriage return that can hide one) is written with a ' before it, and
// so is one that starts with ' itself, so that a reader takes exactly one
// ' off and gets the text back. The writers put it on, the readers of the
// files this project writes take it off.
#pragma once

#include <string_view>

namespace results {

// Whether the text is written with the guard before it.
constexpr bool needs_csv_guard(std::string_view text) {
  return !text.empty() &&
         std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
}

// What goes before the text: "'" or nothing.
constexpr std::string_view csv_guard(std::string_view text) {
  return needs_csv_guard(text) ? "'" : "";
}

// The text as written before the guard: one leading ' taken off. A field
// without one (a file written before the guard) is taken as it is.
constexpr std::string_view without_csv_guard(std::string_view field) {
  return field.starts_with('\'') ? field.substr(1) : field;
}

}  // namespace results
