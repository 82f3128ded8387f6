// Reads a group's environment.json, as written by ulvane-yelb-compare, as
// untrusted input: bounded in size, every field checked.
#pragma once

#include <optional>
#include <string>

#include "results/model/environment.hpp"

namespace results {

// Larger than any environment the comparison writes by far.
inline constexpr std::size_t max_environment_file_bytes = 64u << 10;
// The longest text field kept (a command line, a mount's options).
inline constexpr std::size_t max_environment_field_bytes = 8u << 10;

// The file's environment. Nothing when there is no file (problem left
// empty), or when it is unusable, with the reason in problem: not a
// regular file, too large, not JSON, not an object, or a field of the
// wrong type or out of range. Unknown fields are passed over.
std::optional<Environment> read_environment_file(const std::string& path, std::string& problem);

// The same for text already in memory.
std::optional<Environment> parse_environment(std::string_view text, std::string& problem);

}  // namespace results
