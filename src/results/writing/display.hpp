// Untrusted text (file names, report lines) made safe to show on one line.
#pragma once

#include <string>
#include <string_view>

namespace results {

// Valid UTF-8 is kept; control characters become \n, \t, \r or \xHH, and so
// does every byte that does not belong to a valid UTF-8 character.
std::string printable(std::string_view text);

// printable(), cut to about max_bytes with "..." when longer.
std::string excerpt(std::string_view text, std::size_t max_bytes);

// printable() with XML's special characters escaped, for SVG text.
std::string xml_text(std::string_view text);

}  // namespace results
