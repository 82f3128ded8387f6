// Escaping of names and lines for XML.
#include "results/writing/display.hpp"

#include "results/model/printable.hpp"

namespace results {

// Escapes what printable() returns, so characters it puts in are covered too. A single pass
// appends to a new string, so the ampersand of an entity is never escaped again.
std::string xml_text(std::string_view text) {
  std::string out;
  for (char c : printable(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace results
