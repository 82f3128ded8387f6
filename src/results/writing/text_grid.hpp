// Tables aligned for a terminal: every column padded to its widest cell.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace results {

using GridRow = std::vector<std::string>;

// Columns whose index is in left_aligned (names) are padded on the right,
// the others (numbers) on the left; two spaces between columns, no
// trailing spaces.
void print_grid(std::ostream& out, const std::vector<GridRow>& rows,
                const std::vector<std::size_t>& left_aligned);

}  // namespace results
