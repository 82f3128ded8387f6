// CSV output: fields with commas, quotes or line ends (file names can hold
// a newline) are quoted; values are the shortest exact decimal. A text
// field that a spreadsheet would take for a formula is neutralised.
#include "results/writing/csv_writer.hpp"

#include <string_view>

#include "results/model/records.hpp"
#include "results/reading/number.hpp"

namespace results {

namespace {

// A text cell that starts with one of these is run as a formula by
// spreadsheets (a tab or carriage return can hide one after it).
bool looks_like_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A text field (never a number): a leading quote makes a would-be formula
// plain text, then the field is quoted when it must be.
void field(std::ostream& out, std::string_view text) {
  const std::string_view guard = looks_like_formula(text) ? "'" : "";
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << guard << text;
    return;
  }
  out << '"' << guard;
  for (char c : text) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

void value_field(std::ostream& out, const FieldValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    field(out, *text);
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

}  // namespace

void write_csv(std::ostream& out, const std::vector<Run>& runs,
               const std::vector<StatisticRecord>* statistics) {
  std::string_view separator;
  for (const char* name : record_fields) {
    out << separator << name;
    separator = ",";
  }
  std::string_view last_field = statistics ? "," : "";
  out << (statistics ? ",statistic\n" : "\n");
  for (const Record& r : figure_records(runs)) {
    values_fields(out, record_values(r));
    out << last_field << '\n';
  }
  if (!statistics) return;
  for (const StatisticRecord& r : *statistics) {
    values_fields(out, record_values(r));
    out << ',' << r.statistic << '\n';
  }
}

}  // namespace results
