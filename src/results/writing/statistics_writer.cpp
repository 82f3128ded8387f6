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

// Turns computed group statistics into text: a legend of the groups, an explanation of the test
// when something was compared, and a grid with one row per figure and group. Cells are appended
// from left to right without column names, so the order in statistics_row has to match the header
// built in write_statistics. Numbers that are missing or not finite become "-", which keeps later
// cells in their columns.
std::string cell(double value, int digits) {
  return std::isfinite(value) ? format_significant(value, digits) : "-";
}

// The sign is written for increases too: 12.34 gives "+12.3", -3.21 gives "-3.2".
std::string change_cell(double percent) {
  if (!std::isfinite(percent)) return "-";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%+.1f", percent);
  return buffer;
}

GridRow statistics_row(const FigureKey& key, const std::string& single_name, std::size_t group,
                       const GroupFigure& figure, bool corrected) {
  GridRow row = key_cells(key, single_name);
  row.push_back(concat({"[", std::to_string(group + 1), "]"}));
  // A group without this figure gets n = 0 and a row that ends there, shorter than the header.
  if (!figure.summary) {
    row.push_back("0");
    return row;
  }
  const Summary& s = *figure.summary;
  row.insert(row.end(), {std::to_string(s.n), cell(s.median, 6), cell(s.minimum, 6),
                         cell(s.maximum, 6), cell(s.mean, 6), cell(s.sd, 3), cell(s.cv, 3)});
  if (const std::optional<Difference>& d = figure.difference) {
    row.insert(row.end(), {change_cell(d->change_percent), cell(d->test.p_value, 3)});
    // Untested figures end after p. For tested ones the p-holm cell depends on the same flag that
    // keeps or drops its header column; if the two disagreed, the ratio and all after it would
    // shift by one.
    if (d->verdict != Verdict::not_tested) {
      if (corrected) row.push_back(cell(d->p_corrected, 3));
      for (std::string& ratio : ratio_cells(*d)) row.push_back(std::move(ratio));
      row.push_back(verdict_cell(*d));
    }
  }
  return row;
}

bool any_difference(const std::vector<FigureStatistics>& statistics) {
  for (const FigureStatistics& figure : statistics) {
    for (const GroupFigure& group : figure.groups) {
      if (group.difference) return true;
    }
  }
  return false;
}

// A ratio with three decimals, or with three significant digits where
// that would show too little of it.
std::string ratio_cell(std::optional<double> ratio) {
  if (!ratio || !std::isfinite(*ratio)) return "-";
  // Three decimals would turn 0.00456 into 0.005; three significant digits keep 0.00456. From a
  // million up, the same form replaces the fixed decimals.
  if (*ratio < 0.01 || *ratio >= 1e6) return format_significant(*ratio, 3);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.3f", *ratio);
  return buffer;
}

}  // namespace

std::vector<std::string> ratio_cells(const Difference& d) {
  // Three placeholders, not an empty list, so that the verdict appended next stays in its own
  // column.
  if (!d.ratio) return {"-", "-", "-"};
  return {ratio_cell(d.ratio->ratio), ratio_cell(d.ratio->low), ratio_cell(d.ratio->high)};
}

std::string verdict_cell(const Difference& d) {
  if (d.verdict != Verdict::too_few_runs) return std::string(verdict_name(d.verdict));
  return concat({"too few runs: ", std::to_string(d.runs_needed), " per group needed"});
}

void write_group_entry(std::ostream& out, std::size_t number, const std::string& caption,
                       const Environment* environment) {
  out << "  [" << number << "] " << caption << '\n';
  if (environment) out << "      " << environment_line(*environment) << '\n';
}

void write_group_list(std::ostream& out, const std::vector<Group>& groups) {
  // Indexed like groups, with zero-based references; the printed numbers are one higher.
  std::vector<std::optional<std::size_t>> references = comparison_references(groups);
  for (std::size_t g = 0; g < groups.size(); g++) {
    std::string caption = group_caption(groups[g]);
    // With only two groups there is no other group to confuse the reference with, so it is named
    // from three groups on.
    if (references[g] && groups.size() > 2) {
      caption += concat({" (against [", std::to_string(*references[g] + 1), "])"});
    }
    // The first group is exempt, since it has nothing before it to be compared with.
    if (g > 0 && !references[g]) caption += " (no group of its thread count to compare with)";
    write_group_entry(out, g + 1, caption, group_environment(groups[g]));
  }
}

void write_statistics(std::ostream& out, const std::vector<Group>& groups,
                      const std::vector<FigureStatistics>& statistics, const TestPlan& plan) {
  if (groups.empty()) return;
  out << "Groups:\n";
  write_group_list(out, groups);
  out << '\n';
  // A single compared figure is enough to bring in the explanation and the comparison columns for
  // the whole grid.
  bool compared = any_difference(statistics);
  if (compared) {
    std::string alpha = format_significant(plan.alpha, 6);
    out << "Each group against its reference ([1], or the first group of the same thread\n"
        << "count): change of the median, and the two-sided p of the Mann-Whitney U test\n"
        << "(exact for groups of up to " << exact_test_limit
        << " runs without ties, normal approximation otherwise).\n";
    // Under Holm the interval's level is the strictest step's: with alpha 0.05 and 10 figures
    // compared, 0.05 / 10 = 0.005.
    const std::size_t family = family_size(statistics);
    out << "ratio: the Hodges-Lehmann ratio to the reference (the median of every ratio\n"
        << "of a run to a reference run); low, high: its distribution-free interval at\n"
        << "level " << format_significant(first_threshold(plan.alpha, family, plan.correction), 6)
        << (plan.correction == Correction::holm ? " (alpha / " + std::to_string(family) + ")"
                                                : std::string())
        << ", \"-\" where the runs are too few to reach it.\n";
    if (plan.correction == Correction::holm) {
      out << "Verdicts on the Holm-corrected p (p-holm) of all " << family
          << " figures compared hold the\n"
          << "chance of any false verdict among them at " << alpha
          << ";\ntimes get none, as their rates tell the same.\n\n";
    } else {
      out << "Verdicts on each p alone (no correction) at " << alpha
          << ": among many figures, some differ by\nchance alone; times get none.\n\n";
    }
  }
  std::vector<GridRow> rows;
  GridRow header{"test",    "scope",   "quantity", "unit", "group",  "n",       "median",
                 "minimum", "maximum", "mean",     "sd",   "cv%",    "change%", "p",
                 "p-holm",  "ratio",   "low",      "high", "verdict"};
  bool corrected = plan.correction != Correction::none;
  // Index 14 is p-holm. This has to come before the resize below, which can leave only 12 columns
  // and no such position.
  if (!corrected) header.erase(header.begin() + 14);
  // Keeps the columns from test to cv%, dropping change% and everything after it.
  if (!compared) header.resize(12);
  rows.push_back(header);
  // Taken from the runs of all groups together, so that every row names the single scope alike.
  const std::string single_name = single_scope_caption(all_runs(groups));
  for (const FigureStatistics& figure : statistics) {
    for (std::size_t g = 0; g < groups.size(); g++) {
      // figure.groups is read by the group's index, so it needs an entry for every group, in the
      // legend's order.
      rows.push_back(statistics_row(figure.key, single_name, g, figure.groups[g], corrected));
    }
  }
  print_grid(out, rows, {0, 1, 2, 3, header.size() - 1});
}

}  // namespace results
