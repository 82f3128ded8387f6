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

// test,scope,thread,quantity,unit (the thread column holds a rank number too)
void key_fields(std::ostream& out, const FigureKey& key, std::string_view unit) {
  out << test_name(key.test) << ',' << scope_name(key.scope) << ',';
  if (is_numbered(key.scope)) out << key.thread;
  out << ',' << quantity_name(key.quantity) << ',';
  field(out, unit);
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
    field(out, r.run->source);
    out << ',';
    if (r.run->stamp) field(out, r.run->stamp->time);
    out << ',';
    if (r.run->stamp) field(out, r.run->stamp->zone);
    out << ',';
    if (r.run->threads) out << *r.run->threads;
    out << ',';
    key_fields(out, r.figure->key, unit_name(r.figure->key.quantity));
    out << ',' << format_number(r.figure->value) << last_field << '\n';
  }
  if (!statistics) return;
  for (const StatisticRecord& r : *statistics) {
    field(out, r.group->label);
    out << ",,,";
    if (std::optional<int> threads = group_threads(*r.group)) out << *threads;
    out << ',';
    key_fields(out, r.key, r.unit);
    out << ',' << format_number(r.value) << ',' << r.statistic << '\n';
  }
}

}  // namespace results
