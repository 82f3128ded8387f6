// The flat records that CSV and JSON share: one per figure.
#pragma once

#include <string>
#include <vector>

#include "results/model/figure.hpp"
#include "results/model/group.hpp"
#include "results/model/group_statistics.hpp"

namespace results {

struct Record {
  const Run* run;
  const Figure* figure;
};

// Every figure of every run, runs in the order given, figures sorted by test,
// scope, thread and quantity.
std::vector<Record> figure_records(const std::vector<Run>& runs);

// The header and field names of a record, in column order; statistics
// add a last field, "statistic", with the statistic's name.
inline constexpr const char* record_fields[] = {"file",  "time",   "zone",     "threads", "test",
                                                "scope", "thread", "quantity", "unit",    "value"};

// Whether any run has a recorded environment: exports then add a field,
// "environment", after "value".
bool any_environment(const std::vector<Run>& runs);

// One statistic of one figure in one group.
struct StatisticRecord {
  const Group* group;
  FigureKey key;
  std::string_view statistic;  // n, median, minimum, maximum, mean, sd, cv, median-change,
                               // p-value, p-holm
  std::string_view unit;       // the figure's unit; "runs" for n, "%" for cv and median-change,
                               // "probability" for p-value
  double value;
};

// Group after group, figures sorted by key, statistics in the order above;
// median-change and p-value for the groups compared with a reference, and
// p-holm (the Holm-corrected p) for those that get a verdict under Holm.
std::vector<StatisticRecord> statistic_records(const std::vector<Group>& groups,
                                               const std::vector<FigureStatistics>& statistics,
                                               Correction correction = Correction::holm);

}  // namespace results
