// The flat records that CSV and JSON share: one per figure.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>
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
// add a last field, "statistic", with the statistic's name. A thread's
// number goes in "thread", an MPI process's in "rank" with its "host";
// "threads" is the run's thread count (1 per process for an MPI run) and
// "processes" an MPI run's process count.
namespace column {
enum : std::size_t {
  file,
  program,
  time,
  zone,
  threads,
  processes,
  test,
  scope,
  thread,
  rank,
  host,
  quantity,
  unit,
  value,
  count
};
}
inline constexpr std::array<const char*, column::count> record_fields{
    "file",  "program", "time", "zone", "threads",  "processes", "test",
    "scope", "thread",  "rank", "host", "quantity", "unit",      "value"};

// One field's value: absent, text, a count or a figure.
using FieldValue = std::variant<std::monostate, std::string_view, long long, double>;
using RecordValues = std::array<FieldValue, column::count>;

// Whether any run has a recorded environment: exports then add a field,
// "environment", after "value".
bool any_environment(const std::vector<Run>& runs);

// One statistic of one figure in one group.
struct StatisticRecord {
  const Group* group;
  FigureKey key;
  std::string_view statistic;  // n, median, minimum, maximum, mean, sd, cv, median-change,
                               // p-value, p-holm, ratio, ratio-low, ratio-high
  std::string_view unit;       // the figure's unit; "runs" for n, "%" for cv and median-change,
                               // "probability" for p-value, "ratio" for the ratios
  double value;
};

// Group after group, figures sorted by key, statistics in the order above;
// median-change and p-value for the groups compared with a reference,
// p-holm (the Holm-corrected p) for those that get a verdict under Holm,
// ratio (Hodges-Lehmann) for those that get a verdict and have positive
// values, and ratio-low, ratio-high where its interval is reached.
std::vector<StatisticRecord> statistic_records(const std::vector<Group>& groups,
                                               const std::vector<FigureStatistics>& statistics,
                                               Correction correction = Correction::holm);

// The fields of a figure of a run, in the order of record_fields; they
// refer to the run's text.
RecordValues record_values(const Record& record);

// The fields of a statistic, labelled by its group: what all the group's
// runs share (program, thread and process counts, a rank's host) is told,
// the rest is absent.
RecordValues record_values(const StatisticRecord& record);

}  // namespace results
