// JSON text safe to show on a terminal: what nlohmann::json leaves raw in
// its strings and a terminal would act on, escaped.
#pragma once

#include <string>
#include <string_view>

namespace results {

// The dumped (valid UTF-8) JSON text with every C1 control and
// bidirectional control written as a \uXXXX escape (U+009B as \u009B,
// U+202E as \u202E), as nlohmann::json already writes the C0 controls.
std::string terminal_safe_json(std::string_view dumped);

}  // namespace results
