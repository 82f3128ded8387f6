// Gathers each group's values per figure from the key-sorted rows,
// summarizes and tests them against their reference group, with the
// Hodges-Lehmann ratio at the family's first threshold, then corrects the
// p-values of the figures that get a verdict as one family.
#include "results/model/group_statistics.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "results/model/figure_rows.hpp"

namespace results {

namespace {

constexpr std::array<std::string_view, 5> verdict_names{
    "higher", "lower", "no significant difference", "too few runs", ""};

// The test of one figure; its verdict waits for the family. interval_level:
// the level of the ratio's interval, none for a figure without a verdict.
Difference compare(std::size_t reference, const std::vector<double>& first,
                   const Summary& first_summary, const std::vector<double>& other,
                   const Summary& other_summary, std::optional<double> interval_level) {
  Difference d{};
  if (interval_level) d.ratio = hodges_lehmann_ratio(first, other, *interval_level);
  d.reference = reference;
  d.change_percent =
      first_summary.median != 0
          ? 100 * (other_summary.median - first_summary.median) / std::fabs(first_summary.median)
          : std::numeric_limits<double>::quiet_NaN();
  d.test = mann_whitney(first, other);
  d.smallest_p = smallest_p_value(first.size(), other.size());
  d.p_corrected = d.test.p_value;
  // U counts the pairs in which this group is above the reference: the
  // side, should the difference be significant.
  double half = static_cast<double>(first.size() * other.size()) / 2;
  d.verdict = d.test.u > half ? Verdict::higher : Verdict::lower;
  return d;
}

// The verdicts, once the family is known: a difference is significant when
// its corrected p is below alpha, on the side U says. When the group sizes'
// smallest p cannot pass the correction's first threshold (alpha / m for
// Holm), no outcome could give a verdict: too few runs.
void decide(std::vector<FigureStatistics>& statistics, const TestPlan& plan) {
  std::vector<Difference*> family;
  for (FigureStatistics& figure : statistics) {
    bool tested = plan.gets_verdict(figure.key);
    for (GroupFigure& group : figure.groups) {
      if (!group.difference) continue;
      if (tested) {
        family.push_back(&*group.difference);
      } else {
        group.difference->verdict = Verdict::not_tested;
      }
    }
  }
  std::vector<double> raw;
  raw.reserve(family.size());
  for (const Difference* d : family) raw.push_back(d->test.p_value);
  std::vector<double> corrected = plan.correction == Correction::holm ? holm_adjusted(raw) : raw;
  double threshold = first_threshold(plan.alpha, family.size(), plan.correction);
  for (std::size_t i = 0; i < family.size(); i++) {
    Difference& d = *family[i];
    d.p_corrected = corrected[i];
    if (d.smallest_p >= threshold) {
      d.verdict = Verdict::too_few_runs;
      d.runs_needed = runs_needed(threshold);
    } else if (!(d.p_corrected < plan.alpha)) {
      d.verdict = Verdict::no_difference;
    }
  }
}

}  // namespace

std::vector<FigureStatistics> group_statistics(const std::vector<Group>& groups,
                                               const TestPlan& plan) {
  std::vector<const Run*> runs = all_runs(groups);
  std::vector<std::size_t> group_of;
  for (std::size_t g = 0; g < groups.size(); g++)
    group_of.resize(group_of.size() + groups[g].runs.size(), g);
  std::vector<std::optional<std::size_t>> references = comparison_references(groups);

  std::vector<FigureStatistics> out;
  std::vector<std::vector<double>> values(groups.size());
  auto gather = [&](const FigureRow& row) {
    for (auto& v : values) v.clear();
    for (std::size_t r = 0; r < runs.size(); r++) {
      const Figure* figure = row.per_run[r];
      if (figure != nullptr && std::isfinite(figure->value)) {
        values[group_of[r]].push_back(figure->value);
      }
    }
  };
  const std::vector<FigureRow> rows = figure_rows(runs);
  // The ratios' intervals need the family's size first: the same
  // differences that decide() corrects over.
  std::size_t family = 0;
  for (const FigureRow& row : rows) {
    if (!plan.gets_verdict(row.key)) continue;
    gather(row);
    for (std::size_t g = 0; g < groups.size(); g++) {
      if (references[g] && !values[g].empty() && !values[*references[g]].empty()) family++;
    }
  }
  const double interval_level = first_threshold(plan.alpha, family, plan.correction);
  for (const FigureRow& row : rows) {
    gather(row);
    FigureStatistics stats{row.key, std::vector<GroupFigure>(groups.size())};
    for (std::size_t g = 0; g < groups.size(); g++) {
      if (!values[g].empty()) stats.groups[g].summary = summarize(values[g]);
    }
    for (std::size_t g = 0; g < groups.size(); g++) {
      if (!references[g]) continue;
      std::size_t reference = *references[g];
      const std::optional<Summary>& first = stats.groups[reference].summary;
      const std::optional<Summary>& other = stats.groups[g].summary;
      if (first && other) {
        stats.groups[g].difference = compare(
            reference, values[reference], *first, values[g], *other,
            plan.gets_verdict(row.key) ? std::optional<double>(interval_level) : std::nullopt);
      }
    }
    out.push_back(std::move(stats));
  }
  decide(out, plan);
  return out;
}

std::size_t family_size(const std::vector<FigureStatistics>& statistics) {
  std::size_t n = 0;
  for (const FigureStatistics& figure : statistics) {
    for (const GroupFigure& group : figure.groups) {
      if (group.difference && group.difference->verdict != Verdict::not_tested) n++;
    }
  }
  return n;
}

std::string_view verdict_name(Verdict verdict) {
  return verdict_names.at(static_cast<std::size_t>(verdict));
}

}  // namespace results
