// A file's text parsed as one JSON object, or why it is not one.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace results {

// The object, or nothing with the reason in problem ("not valid JSON",
// "not a JSON object"). Parsing never throws.
inline std::optional<nlohmann::json> parse_json_object(std::string_view text,
                                                       std::string& problem) {
  nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) {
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
