// A file's text parsed as one JSON object, or why it is not one.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace results {

namespace detail {

// Why the text is not valid JSON, from where the parser stopped: the text
// ends too soon (a file cut short, as a full disk leaves it), a number
// JSON cannot hold (NaN, Infinity), or else the line and column.
inline std::string json_error_text(std::string_view text, std::size_t byte) {
  if (text.find_first_not_of(" \t\r\n") == text.npos) return "empty: no JSON in it";
  // The parser counts bytes from 1 and stops one past the end at its end.
  if (byte >= text.size() + 1 || text.find_first_not_of(" \t\r\n", byte - 1) == text.npos) {
    return "cut short: the file ends inside its JSON";
  }
  std::size_t start = byte > 0 ? byte - 1 : 0;
  // The parser stops inside a word; its start is where the word begins.
  while (start > 0 && std::string_view("+-.0123456789eEaAfFiInNtTuyl").find(text[start - 1]) !=
                          std::string_view::npos) {
    start--;
  }
  for (std::string_view word : {"NaN", "nan", "Infinity", "-Infinity", "inf", "-inf"}) {
    if (text.substr(start).starts_with(word)) {
      return "not valid JSON: a number that is not finite (" + std::string(word) + ")";
    }
  }
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); i++) {
    if (text[i] == '\n') {
      line++;
      column = 1;
    } else {
      column++;
    }
  }
  return "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace detail

// The object, or nothing with the reason in problem ("cut short: ...",
// "not valid JSON ...", "not a JSON object"). Never throws.
inline std::optional<nlohmann::json> parse_json_object(std::string_view text,
                                                       std::string& problem) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& error) {
    problem = detail::json_error_text(text, error.byte);
    return std::nullopt;
  } catch (const nlohmann::json::out_of_range&) {
    problem = "not valid JSON: a number too large for a double";
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    problem = "not valid JSON";
    return std::nullopt;
  }
  if (!json.is_object()) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  return json;
}

}  // namespace results
