// Escaping of the characters nlohmann::json's dump leaves raw.
#include "results/writing/json_text.hpp"

#include <cstdio>

#include "common/hidden_controls.hpp"

namespace results {

std::string terminal_safe_json(std::string_view dumped) {
  std::string out;
  out.reserve(dumped.size());
  // The dump is valid UTF-8 and its structure is ASCII, so such a
  // character can only stand inside a string, where \u means it.
  for (std::size_t i = 0; i < dumped.size();) {
    if (const std::size_t length = hidden_control_length(dumped, i)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", hidden_control_code_point(dumped, i));
      out += escape;
      i += length;
    } else {
      out += dumped[i++];
    }
  }
  return out;
}

}  // namespace results
