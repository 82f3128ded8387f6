// Reading a pseudo-terminal's bytes as its screen and as the status line's
// drawings.
#include "terminal_screen.hpp"

#include <regex>

namespace e2e {

std::string masked(std::string text, const std::filesystem::path& dir) {
  const std::string path = dir.string();
  // The directory goes before the numbers: masking first would change digits in its name, and the
  // path would no longer be found.
  for (auto at = text.find(path); at != std::string::npos; at = text.find(path, at))
    text.replace(at, path.size(), "DIR");
  // A hyphen right before digits is taken as a sign, so "x86-64" becomes "x##".
  static const std::regex number(R"(-?(inf|nan|[0-9]+(\.[0-9]+)?(e[+-][0-9]+)?))");
  return std::regex_replace(text, number, "#");
}

std::string screen(const std::string& bytes) {
  std::vector<std::string> rows(1);
  std::size_t row = 0, column = 0;
  for (std::size_t i = 0; i < bytes.size(); i++) {
    const char c = bytes[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      // The column stays as it is: "ab\ncd" without a carriage return puts "cd" under column 2,
      // padded with spaces below.
      rows.emplace_back();
      row++;
    } else if (bytes.compare(i, 3, "\033[K") == 0) {
      // Erasing leaves the cursor in place; text already shorter than the column is not
      // lengthened.
      if (rows[row].size() > column) rows[row].resize(column);
      i += 2;
    } else {
      if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
      rows[row][column++] = c;
    }
  }
  std::string text;
  for (std::size_t r = 0; r < rows.size(); r++) text += (r > 0 ? "\n" : "") + rows[r];
  return text;
}

std::vector<std::string> drawn_lines(const std::string& bytes) {
  // At least one character must be drawn, so a bare erasure is not listed.
  static const std::regex drawing("\r([^\r\n\033]+)\033\\[K");
  std::vector<std::string> lines;
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), drawing), end; it != end; ++it)
    lines.push_back((*it)[1]);
  return lines;
}

std::string without_status(const std::string& bytes) {
  // Unlike in drawn_lines, the text may be empty, so bare erasures go too.
  static const std::regex status("\r[^\r\n\033]*\033\\[K");
  return std::regex_replace(bytes, status, "");
}

std::string as_on_terminal(const std::string& text) {
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

}  // namespace e2e
