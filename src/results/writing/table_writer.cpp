// Builds the comparison as a grid of cells, then pads every column.
#include "results/writing/table_writer.hpp"

#include <cmath>
#include <set>
#include <string>

#include "results/model/concat.hpp"
#include "results/model/run_label.hpp"
#include "results/reading/number.hpp"
#include "results/writing/display.hpp"

namespace results {

namespace {

using Row = std::vector<std::string>;

constexpr std::size_t text_columns = 4;  // test, scope, quantity, unit

std::string scope_cell(const FigureKey& key) {
  std::string cell(scope_name(key.scope));
  if (key.scope == Scope::thread) cell = concat({cell, " ", std::to_string(key.thread)});
  return cell;
}

std::string ratio_cell(const Figure* value, const Figure* base) {
  if (value == nullptr || base == nullptr || base->value == 0) return "-";
  double ratio = value->value / base->value;
  return std::isnan(ratio) ? "-" : format_significant(ratio, 4);
}

Row table_row(const FigureKey& key, const std::vector<Run>& runs) {
  Row row{std::string(test_name(key.test)), scope_cell(key),
          std::string(quantity_name(key.quantity)), std::string(unit_name(key.quantity))};
  for (const Run& run : runs) {
    const Figure* figure = run.find(key);
    row.push_back(figure ? format_significant(figure->value, 6) : "-");
  }
  const Figure* base = runs.front().find(key);
  for (std::size_t i = 1; i < runs.size(); i++) row.push_back(ratio_cell(runs[i].find(key), base));
  return row;
}

void print_rows(std::ostream& out, const std::vector<Row>& rows) {
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); c++) {
      std::string padding(widths[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      // Names to the left, numbers to the right.
      line += c < text_columns ? row[c] + padding : padding + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace

void write_table(std::ostream& out, const std::vector<Run>& runs) {
  if (runs.empty()) return;
  out << "Runs:\n";
  for (std::size_t i = 0; i < runs.size(); i++) {
    out << "  [" << i + 1 << "] " << run_label(runs[i]) << "  (" << printable(runs[i].source)
        << ")\n";
  }
  out << '\n';

  std::set<FigureKey> keys;
  for (const Run& run : runs) {
    for (const Figure& figure : run.figures) keys.insert(figure.key);
  }
  std::vector<Row> rows;
  Row header{"test", "scope", "quantity", "unit"};
  for (std::size_t i = 1; i <= runs.size(); i++)
    header.push_back(concat({"[", std::to_string(i), "]"}));
  for (std::size_t i = 2; i <= runs.size(); i++) {
    header.push_back(concat({"[", std::to_string(i), "]/[1]"}));
  }
  rows.push_back(header);
  for (const FigureKey& key : keys) rows.push_back(table_row(key, runs));
  print_rows(out, rows);
}

}  // namespace results
