// Untrusted text made safe for SVG: printable() plus XML's special characters.
#pragma once

#include <string>
#include <string_view>

namespace results {

// printable() with XML's special characters escaped, for SVG text.
std::string xml_text(std::string_view text);

}  // namespace results
