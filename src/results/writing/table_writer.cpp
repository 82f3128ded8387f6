// Builds the comparison as a grid of cells, then pads every column.
#include "results/writing/table_writer.hpp"

#include <cmath>
#include <string>

#include "results/model/concat.hpp"
#include "results/model/figure_rows.hpp"
#include "results/model/printable.hpp"
#include "results/model/run_label.hpp"
#include "results/reading/number.hpp"
#include "results/writing/text_grid.hpp"

namespace results {

namespace {

// Returns "-" when either figure is missing or the base is zero, so the division never has a zero
// divisor. The NaN test catches what remains, such as infinity over infinity. A value of 150
// against a base of 100 gives 1.5.
std::string ratio_cell(const Figure* value, const Figure* base) {
  if (value == nullptr || base == nullptr || base->value == 0) return "-";
  double ratio = value->value / base->value;
  return std::isnan(ratio) ? "-" : format_significant(ratio, 4);
}

GridRow table_row(const FigureRow& row, const std::string& single_name) {
  GridRow cells = key_cells(row.key, single_name);
  for (const Figure* figure : row.per_run) {
    cells.push_back(figure ? format_significant(figure->value, 6) : "-");
  }
  // Starts at 1 because run 0 is the base, so a single run gets no ratio cells.
  for (std::size_t i = 1; i < row.per_run.size(); i++) {
    cells.push_back(ratio_cell(row.per_run[i], row.per_run.front()));
  }
  return cells;
}

}  // namespace

std::string single_scope_caption(const std::vector<const Run*>& runs) {
  bool threads = false, processes = false;
  // The conditional picks which flag to set, so a mixed list ends with both true and an empty one
  // with neither, which yields "single".
  for (const Run* run : runs) (run->processes ? processes : threads) = true;
  if (!processes) return "single";
  return threads ? "single / process 0 alone" : "process 0 alone";
}

GridRow key_cells(const FigureKey& key, const std::string& single_name) {
  std::string scope(scope_name(key.scope));
  if (is_numbered(key.scope)) scope = concat({scope, " ", std::to_string(key.thread)});
  if (key.scope == Scope::single) scope = single_name;
  return GridRow{std::string(test_name(key.test)), scope, std::string(quantity_name(key.quantity)),
                 std::string(unit_name(key.quantity))};
}

void write_table(std::ostream& out, const std::vector<Run>& runs) {
  if (runs.empty()) return;
  out << "Runs:\n";
  std::vector<const Run*> pointers;
  // The legend counts from 1, and the column headers below use the same numbers.
  for (std::size_t i = 0; i < runs.size(); i++) {
    out << "  [" << i + 1 << "] " << run_label(runs[i]) << "  (" << printable(runs[i].source)
        << ")\n";
    pointers.push_back(&runs[i]);
  }
  out << '\n';

  std::vector<GridRow> rows;
  GridRow header{"test", "scope", "quantity", "unit"};
  for (std::size_t i = 1; i <= runs.size(); i++) {
    header.push_back(concat({"[", std::to_string(i), "]"}));
  }
  // Header order must match table_row: all values first, then the ratios. Three runs give [1] [2]
  // [3] [2]/[1] [3]/[1].
  for (std::size_t i = 2; i <= runs.size(); i++) {
    header.push_back(concat({"[", std::to_string(i), "]/[1]"}));
  }
  rows.push_back(header);
  const std::string single_name = single_scope_caption(pointers);
  for (const FigureRow& row : figure_rows(pointers)) rows.push_back(table_row(row, single_name));
  // Columns 0 to 3 are the four text cells from key_cells; the numbers after them align right.
  print_grid(out, rows, {0, 1, 2, 3});
}

}  // namespace results
