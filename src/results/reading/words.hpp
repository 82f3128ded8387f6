// Word-by-word matching of report lines, blind to runs of spaces.
#pragma once

#include <string_view>
#include <vector>

namespace results {

// The pieces of text between separators, empty ones included; a separator
// at the very end does not start another piece.
std::vector<std::string_view> split_at(std::string_view text, char separator);

// The line's words, split at spaces and tabs.
std::vector<std::string_view> split_words(std::string_view line);

// Whether words[first...] match the pattern word for word, "#" standing for
// any one word; the words standing for "#" are appended to captured. Patterns
// are separated by single spaces.
bool match_words(const std::vector<std::string_view>& words, std::size_t first,
                 std::string_view pattern, std::vector<std::string_view>& captured);

}  // namespace results
