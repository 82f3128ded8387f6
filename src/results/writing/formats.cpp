// Which writer each output option selects, for runs and for groups.
#include "results/writing/formats.hpp"

#include "results/model/records.hpp"
#include "results/writing/csv_writer.hpp"
#include "results/writing/json_writer.hpp"
#include "results/writing/statistics_writer.hpp"
#include "results/writing/table_writer.hpp"

namespace results {

namespace {

// Connects each output option to the function that writes it, all with one signature so that they
// fit in a table. The table and JSON functions look at analysis.statistics to choose between the
// runs and the groups' statistics, while the CSV ones each write a fixed kind of record. This
// function computes the statistics' records for both JSON and statistics_csv, so the two outputs
// agree.
std::vector<StatisticRecord> records_of(const Analysis& analysis) {
  return statistic_records(analysis.groups, group_statistics(analysis.groups, analysis.plan()),
                           analysis.correction);
}

void table(std::ostream& out, const Analysis& analysis) {
  if (!analysis.statistics) return write_table(out, analysis.runs());
  write_statistics(out, analysis.groups, group_statistics(analysis.groups, analysis.plan()),
                   analysis.plan());
}

// The runs' figures alone, with statistics or not: those go to a file of
// their own (statistics_csv).
void csv(std::ostream& out, const Analysis& analysis) { write_csv(out, analysis.runs()); }

void json(std::ostream& out, const Analysis& analysis) {
  if (!analysis.statistics) return write_json(out, analysis.runs());
  std::vector<StatisticRecord> records = records_of(analysis);
  // With statistics, JSON holds the runs as well as the records, unlike the table, which shows one
  // or the other.
  write_json(out, analysis.runs(), &records);
}

constexpr OutputFormat formats[] = {
    {"", "The runs side by side, or the groups' statistics", table},
    {"--csv",
     "Write one CSV record per figure, one a line (per estimate for a comparison's folder)", csv},
    {"--json", "Write one JSON object per figure", json},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const OutputFormat> output_formats() { return formats; }

// Does not look at analysis.statistics; whether this file is wanted is the caller's decision.
void statistics_csv(std::ostream& out, const Analysis& analysis) {
  write_statistics_csv(out, analysis.groups, records_of(analysis));
}

}  // namespace results
