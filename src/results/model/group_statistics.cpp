// Gathers each group's values per figure from the key-sorted rows, then
// summarizes and tests them.
#include "results/model/group_statistics.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "results/model/figure_rows.hpp"

namespace results {

namespace {

constexpr std::array<std::string_view, 4> verdict_names{
    "higher", "lower", "no significant difference", "too few runs"};

Difference compare(const std::vector<double>& first, const Summary& first_summary,
                   const std::vector<double>& other, const Summary& other_summary, double alpha) {
  Difference d{};
  d.change_percent =
      first_summary.median != 0
          ? 100 * (other_summary.median - first_summary.median) / std::fabs(first_summary.median)
          : std::numeric_limits<double>::quiet_NaN();
  d.test = mann_whitney(first, other);
  if (smallest_p_value(first.size(), other.size()) >= alpha) {
    d.verdict = Verdict::too_few_runs;
    d.runs_needed = runs_needed(alpha);
  } else if (d.test.p_value < alpha) {
    // U counts the pairs in which this group is above the first.
    double half = static_cast<double>(first.size() * other.size()) / 2;
    d.verdict = d.test.u > half ? Verdict::higher : Verdict::lower;
  } else {
    d.verdict = Verdict::no_difference;
  }
  return d;
}

}  // namespace

std::vector<FigureStatistics> group_statistics(const std::vector<Group>& groups, double alpha) {
  std::vector<const Run*> runs = all_runs(groups);
  std::vector<std::size_t> group_of;
  for (std::size_t g = 0; g < groups.size(); g++)
    group_of.resize(group_of.size() + groups[g].runs.size(), g);

  std::vector<FigureStatistics> out;
  std::vector<std::vector<double>> values(groups.size());
  for (const FigureRow& row : figure_rows(runs)) {
    for (auto& v : values) v.clear();
    for (std::size_t r = 0; r < runs.size(); r++) {
      const Figure* figure = row.per_run[r];
      if (figure != nullptr && std::isfinite(figure->value)) {
        values[group_of[r]].push_back(figure->value);
      }
    }
    FigureStatistics stats{row.key, std::vector<GroupFigure>(groups.size())};
    for (std::size_t g = 0; g < groups.size(); g++) {
      if (!values[g].empty()) stats.groups[g].summary = summarize(values[g]);
    }
    const std::optional<Summary>& first = stats.groups.front().summary;
    for (std::size_t g = 1; g < groups.size() && first; g++) {
      if (const std::optional<Summary>& other = stats.groups[g].summary) {
        stats.groups[g].difference = compare(values.front(), *first, values[g], *other, alpha);
      }
    }
    out.push_back(std::move(stats));
  }
  return out;
}

std::string_view verdict_name(Verdict verdict) {
  return verdict_names.at(static_cast<std::size_t>(verdict));
}

}  // namespace results
