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

}  // namespace

void write_csv(std::ostream& out, const std::vector<Run>& runs,
               const std::vector<StatisticRecord>* statistics) {
  std::string_view separator;
  for (const char* name : record_fields) {
    out << separator << name;
    separator = ",";
  }
  bool environments = any_environment(runs);
  if (environments) out << ",environment";
  std::string_view last_field = statistics ? "," : "";
  out << (statistics ? ",statistic\n" : "\n");
  for (const Record& r : figure_records(runs)) {
    values_fields(out, record_values(r));
    environment_field(out, environments, r.run->environment.get());
    out << last_field << '\n';
  }
  if (!statistics) return;
  for (const StatisticRecord& r : *statistics) {
    values_fields(out, record_values(r));
    environment_field(out, environments, group_environment(*r.group));
    out << ',' << r.statistic << '\n';
  }
}

}  // namespace results
