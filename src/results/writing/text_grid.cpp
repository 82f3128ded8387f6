// Two passes: the widths, then the padded lines.
#include "results/writing/text_grid.hpp"

#include <algorithm>

namespace results {

// Needs every row in memory, since no line can be padded until the widest cell of each column is
// known. Rows may differ in length.
void print_grid(std::ostream& out, const std::vector<GridRow>& rows,
                const std::vector<std::size_t>& left_aligned) {
  std::vector<std::size_t> widths;
  for (const GridRow& row : rows) {
    // Taking the maximum means a short row never shrinks the widths already gathered.
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], row[c].size());
  }
  std::vector<bool> left(widths.size(), false);
  for (std::size_t c : left_aligned) {
    if (c < left.size()) left[c] = true;
  }
  std::string line;
  for (const GridRow& row : rows) {
    line.clear();
    for (std::size_t c = 0; c < row.size(); c++) {
      // Cannot wrap below zero, as the width is at least this cell's size: width 6 and a 2-byte
      // cell leave 4.
      std::size_t padding = widths[c] - row[c].size();
      if (c > 0) line += "  ";
      if (!left[c]) line.append(padding, ' ');
      line += row[c];
      if (left[c]) line.append(padding, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace results
