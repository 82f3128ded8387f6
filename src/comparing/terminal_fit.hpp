// A redrawn line must never be wider than the terminal: a wrapped line
// leaves rows that "\r" and erase-to-end-of-line cannot reach.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace compare {

// The columns of the terminal on fd (TIOCGWINSZ), 80 when it cannot tell.
std::size_t terminal_columns(int fd);

// The text cut to fewer than columns columns (one is kept free, as a
// terminal may wrap as soon as its last column is written), never inside
// a UTF-8 character. Each character beyond ASCII counts as two columns,
// the most a terminal gives one, so the cut line never wraps.
std::string fit_to_columns(std::string_view text, std::size_t columns);

}  // namespace compare
