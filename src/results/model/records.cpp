// Orders the figures of all runs for the flat writers.
#include "results/model/records.hpp"

#include <algorithm>

namespace results {

std::vector<Record> figure_records(const std::vector<Run>& runs) {
  std::vector<Record> records;
  for (const Run& run : runs) {
    std::size_t first = records.size();
    for (const Figure& figure : run.figures) records.push_back(Record{&run, &figure});
    std::sort(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
              [](const Record& a, const Record& b) { return a.figure->key < b.figure->key; });
  }
  return records;
}

bool any_environment(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.environment) return true;
  }
  return false;
}

std::vector<StatisticRecord> statistic_records(const std::vector<Group>& groups,
                                               const std::vector<FigureStatistics>& statistics,
                                               Correction correction) {
  std::vector<StatisticRecord> records;
  for (std::size_t g = 0; g < groups.size(); g++) {
    for (const FigureStatistics& figure : statistics) {
      const GroupFigure& here = figure.groups[g];
      if (!here.summary) continue;
      std::string_view unit = unit_name(figure.key.quantity);
      for (const SummaryField& field : summary_fields) {
        std::string_view field_unit = field.member == nullptr        ? "runs"
                                      : field.member == &Summary::cv ? "%"
                                                                     : unit;
        records.push_back(
            {&groups[g], figure.key, field.name, field_unit, field_value(*here.summary, field)});
      }
      if (here.difference) {
        records.push_back(
            {&groups[g], figure.key, "median-change", "%", here.difference->change_percent});
        records.push_back(
            {&groups[g], figure.key, "p-value", "probability", here.difference->test.p_value});
        if (here.difference->verdict != Verdict::not_tested && correction == Correction::holm) {
          records.push_back(
              {&groups[g], figure.key, "p-holm", "probability", here.difference->p_corrected});
        }
      }
    }
  }
  return records;
}

}  // namespace results
