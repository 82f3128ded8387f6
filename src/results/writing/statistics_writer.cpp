// Formats the group statistics as a grid; the numbers come from
// group_statistics, the same that the CSV and JSON exports carry.
#include "results/writing/statistics_writer.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "results/model/concat.hpp"
#include "results/reading/number.hpp"
#include "results/writing/table_writer.hpp"
#include "results/writing/text_grid.hpp"

namespace results {

namespace {

std::string cell(double value, int digits) {
  return std::isfinite(value) ? format_significant(value, digits) : "-";
}

std::string change_cell(double percent) {
  if (!std::isfinite(percent)) return "-";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%+.1f", percent);
  return buffer;
}

std::string verdict_cell(const Difference& d) {
  if (d.verdict != Verdict::too_few_runs) return std::string(verdict_name(d.verdict));
  return concat({"too few runs: ", std::to_string(d.runs_needed), " per group needed"});
}

GridRow statistics_row(const FigureKey& key, const std::string& single_name, std::size_t group,
                       const GroupFigure& figure) {
  GridRow row = key_cells(key, single_name);
  row.push_back(concat({"[", std::to_string(group + 1), "]"}));
  if (!figure.summary) {
    row.push_back("0");
    return row;
  }
  const Summary& s = *figure.summary;
  row.insert(row.end(), {std::to_string(s.n), cell(s.median, 6), cell(s.minimum, 6),
                         cell(s.maximum, 6), cell(s.mean, 6), cell(s.sd, 3), cell(s.cv, 3)});
  if (const std::optional<Difference>& d = figure.difference) {
    row.insert(row.end(),
               {change_cell(d->change_percent), cell(d->test.p_value, 3), verdict_cell(*d)});
  }
  return row;
}

}  // namespace

void write_statistics(std::ostream& out, const std::vector<Group>& groups,
                      const std::vector<FigureStatistics>& statistics, double alpha) {
  if (groups.empty()) return;
  out << "Groups:\n";
  for (std::size_t g = 0; g < groups.size(); g++) {
    out << "  [" << g + 1 << "] " << group_caption(groups[g]) << '\n';
  }
  out << '\n';
  if (groups.size() > 1) {
    out << "Each group after [1] against [1]: change of the median, and the two-sided p of the\n"
        << "Mann-Whitney U test (exact for groups of up to " << exact_test_limit
        << " runs without ties, normal\n"
        << "approximation otherwise); a difference is significant when p < "
        << format_significant(alpha, 6) << ".\n\n";
  }
  std::vector<GridRow> rows;
  GridRow header{"test",    "scope", "quantity", "unit", "group",   "n", "median", "minimum",
                 "maximum", "mean",  "sd",       "cv%",  "change%", "p", "verdict"};
  if (groups.size() == 1) header.resize(header.size() - 3);
  rows.push_back(header);
  const std::string single_name = single_scope_caption(all_runs(groups));
  for (const FigureStatistics& figure : statistics) {
    for (std::size_t g = 0; g < groups.size(); g++) {
      rows.push_back(statistics_row(figure.key, single_name, g, figure.groups[g]));
    }
  }
  print_grid(out, rows, {0, 1, 2, 3, 14});
}

}  // namespace results
