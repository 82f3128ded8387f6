// Splitting text into lines and lines into words and matching them against fixed patterns.
#include "results/reading/words.hpp"

namespace results {

// Cuts text into views and tests a line's words against fixed patterns. split_words prepares the
// list that match_words walks alongside a pattern, appending what stands at each "#". The views
// point into the caller's text, so that text must outlive them.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    std::size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    // At the last piece end is npos, and npos + 1 would wrap to 0 and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return pieces;
}

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool match_words(const std::vector<std::string_view>& words, std::size_t first,
                 std::string_view pattern, std::vector<std::string_view>& captured) {
  std::size_t mark = captured.size();
  std::size_t next = first;
  // Walk the pattern's words in place: this runs for every pattern on every line.
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == ' ') {
      i++;
      continue;
    }
    std::size_t end = pattern.find(' ', i);
    if (end == std::string_view::npos) end = pattern.size();
    std::string_view expected = pattern.substr(i, end - i);
    i = end;
    if (next >= words.size() || (expected != "#" && words[next] != expected)) {
      // A failed match takes back its captures, so one vector can serve a whole chain of patterns.
      captured.resize(mark);
      return false;
    }
    if (expected == "#") captured.push_back(words[next]);
    next++;
  }
  // Leftover words are a mismatch, so a short pattern does not accept a longer line.
  if (next != words.size()) {
    captured.resize(mark);
    return false;
  }
  return true;
}

}  // namespace results
