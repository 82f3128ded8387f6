// CSV output, one line per record: text fields are escaped (a results
// file's name holds a newline, which becomes \n) and quoted when they hold
// a comma or a quote; values are the shortest exact decimal. A text field
// that a spreadsheet would take for a formula gets a ' before it.
#include "results/writing/csv_writer.hpp"

#include <string_view>

#include "results/model/records.hpp"
#include "results/reading/number.hpp"
#include "results/writing/csv_text.hpp"

namespace results {

namespace {

void value_field(std::ostream& out, const FieldValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    write_csv_escaped_text(out, *text);
  } else if (const auto* count = std::get_if<long long>(&value)) {
    out << *count;
  } else if (const auto* figure = std::get_if<double>(&value)) {
    out << format_number(*figure);
  }
}

void values_fields(std::ostream& out, const RecordValues& values) {
  std::string_view separator;
  for (const FieldValue& value : values) {
    out << separator;
    value_field(out, value);
    separator = ",";
  }
}

// The environment field, when the export has one: the one-line text.
void environment_field(std::ostream& out, bool present, const Environment* environment) {
  if (!present) return;
  out << ',';
  if (environment != nullptr) write_csv_escaped_text(out, environment_line(*environment));
}

// The record fields' names, without a line end.
void header(std::ostream& out) {
  std::string_view separator;
  for (const char* name : record_fields) {
    out << separator << name;
    separator = ",";
  }
}

}  // namespace

void write_csv(std::ostream& out, const std::vector<Run>& runs) {
  header(out);
  bool environments = any_environment(runs);
  out << (environments ? ",environment\n" : "\n");
  for (const Record& r : figure_records(runs)) {
    values_fields(out, record_values(r));
    environment_field(out, environments, r.run->environment.get());
    out << '\n';
  }
}

void write_statistics_csv(std::ostream& out, const std::vector<Group>& groups,
                          const std::vector<StatisticRecord>& statistics) {
  header(out);
  bool environments = false;
  for (const Group& group : groups) environments = environments || any_environment(group.runs);
  out << (environments ? ",environment,statistic\n" : ",statistic\n");
  for (const StatisticRecord& r : statistics) {
    values_fields(out, record_values(r));
    environment_field(out, environments, group_environment(*r.group));
    out << ',' << r.statistic << '\n';
  }
}

}  // namespace results
