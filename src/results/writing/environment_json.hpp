// An environment as JSON: the object in the JSON export, and the
// environment.json file that ulvane-yelb-compare writes per group.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "results/model/environment.hpp"

namespace results {

// Every field by the name the reader expects; unknown numbers and
// booleans are null. Null for no environment.
nlohmann::ordered_json environment_object(const Environment* environment);

// The object, indented, with a final newline; invalid UTF-8 is replaced and
// C1 and bidirectional controls are \u escapes.
void write_environment_json(std::ostream& out, const Environment& environment);

}  // namespace results
