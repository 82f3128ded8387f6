// The verdict table is built from the results tool's group statistics,
// with only the headline figures in the family.
#include "comparing/summary.hpp"
#include "results/model/concat.hpp"

#include <cmath>
#include <cstdio>

#include "comparing/plan.hpp"
#include "comparing/shell_word.hpp"
#include "results/model/group_statistics.hpp"
#include "results/model/printable.hpp"
#include "results/reading/number.hpp"
#include "results/writing/statistics_writer.hpp"
#include "results/writing/table_writer.hpp"
#include "results/writing/text_grid.hpp"

namespace compare {

namespace {

// Rates as the report prints them: files/sec, and MB/sec of 1048576 bytes.
std::string rate_cell(const results::FigureKey& key, double value) {
  // A value that is not finite has no meaningful digits, so the cell shows a dash; number_cell and
  // change_cell do the same.
  if (!std::isfinite(value)) return "-";
  // Only byte rates are scaled, in step with the label from unit_cell: 104857600 bytes per second
  // becomes 100 MB/sec.
  if (key.quantity == results::Quantity::bytes_per_second) value /= results::bytes_per_megabyte;
  return results::format_significant(value, 6);
}

std::string unit_cell(const results::FigureKey& key) {
  return key.quantity == results::Quantity::bytes_per_second ? "MB/sec" : "files/sec";
}

std::string number_cell(double value, int digits) {
  return std::isfinite(value) ? results::format_significant(value, digits) : "-";
}

std::string change_cell(double percent) {
  if (!std::isfinite(percent)) return "-";
  char buffer[48];
  // The sign is always printed, so a rise reads "+3.2" and a fall "-3.2".
  std::snprintf(buffer, sizeof buffer, "%+.1f", percent);
  return buffer;
}

}  // namespace

void write_summary(std::ostream& out, const std::vector<results::Group>& groups,
                   std::size_t directories, double alpha, const std::vector<std::string>& folders) {
  out << "Groups:\n";
  results::write_group_list(out, groups);
  out << '\n';
  // A comparison needs a reference and at least one other group. With fewer, the table is replaced
  // by this notice, but the command for the full table is still printed at the end.
  if (groups.size() < 2) {
    out << "Too few runs to compare: every directory needs at least one completed run.\n";
  } else {
    // The plan carries is_headline as its filter, and the row loop below applies the same
    // predicate, so the rows shown match the figures chosen for the correction.
    results::TestPlan plan{alpha, results::Correction::holm, is_headline};
    std::vector<results::FigureStatistics> statistics = results::group_statistics(groups, plan);
    std::size_t family = results::family_size(statistics);
    out << "Holm-corrected verdicts on " << family << " headline figures (each test's "
        << "single-thread and overall rate;\n"
        << (directories > 2 ? "12 per directory against [1]" : "the full table has the rest")
        << "): the family-wise error rate is held at alpha = "
        << results::format_significant(alpha, 6) << ".\n\n";
    std::vector<results::GridRow> rows{{"test", "scope", "unit", "groups", "median", "median",
                                        "change%", "p", "p-holm", "ratio", "low", "high",
                                        "verdict"}};
    for (const results::FigureStatistics& figure : statistics) {
      if (!is_headline(figure.key)) continue;
      for (std::size_t g = 0; g < groups.size(); g++) {
        const std::optional<results::Difference>& d = figure.groups[g].difference;
        // A group without a difference for this figure gets no row.
        if (!d) continue;
        results::GridRow row = results::key_cells(figure.key, "single");
        // Keeps only the first two key cells, test and scope. The unit is added separately because
        // rate_cell may have rescaled the value.
        row.erase(row.begin() + 2, row.end());
        row.push_back(unit_cell(figure.key));
        // Group indices count from 0 but are shown from 1: reference 0 against g = 1 reads "[1] vs
        // [2]".
        row.push_back(results::concat(
            {"[", std::to_string(d->reference + 1), "] vs [", std::to_string(g + 1), "]"}));
        // The reference's median comes first, then this group's, in the order the groups cell
        // names them. Both summaries are dereferenced directly, so a difference must exist only
        // where both groups have one.
        row.push_back(rate_cell(figure.key, figure.groups[d->reference].summary->median));
        row.push_back(rate_cell(figure.key, figure.groups[g].summary->median));
        row.push_back(change_cell(d->change_percent));
        row.push_back(number_cell(d->test.p_value, 3));
        row.push_back(number_cell(d->p_corrected, 3));
        // ratio_cells has to supply exactly three cells (ratio, low, high): nine are already in
        // the row, and the verdict must land in the thirteenth column.
        for (std::string& ratio : results::ratio_cells(*d)) row.push_back(std::move(ratio));
        row.push_back(results::verdict_cell(*d));
        rows.push_back(std::move(row));
      }
    }
    // These are the indices of the text columns: test, scope, unit, groups and verdict. They must
    // change together with the header row.
    results::print_grid(out, rows, {0, 1, 2, 3, 12});
  }
  out << "\nThe full table of every figure:\n  ulvane-yelb-results";
  // Quoting keeps each folder a single argument when the command is pasted: my disk becomes 'my
  // disk'.
  for (const std::string& folder : folders) out << ' ' << shell_word(folder);
  out << '\n';
}

}  // namespace compare
