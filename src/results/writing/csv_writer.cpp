// CSV output: fields with commas, quotes or line ends (file names can hold
// a newline) are quoted; values are the shortest exact decimal.
#include "results/writing/csv_writer.hpp"

#include <string_view>

#include "results/model/records.hpp"
#include "results/reading/number.hpp"

namespace results {

namespace {

void field(std::ostream& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << text;
    return;
  }
  out << '"';
  for (char c : text) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

}  // namespace

void write_csv(std::ostream& out, const std::vector<Run>& runs) {
  std::string_view separator;
  for (const char* name : record_fields) {
    out << separator << name;
    separator = ",";
  }
  out << '\n';
  for (const Record& r : figure_records(runs)) {
    const FigureKey& key = r.figure->key;
    field(out, r.run->source);
    out << ',';
    if (r.run->stamp) field(out, r.run->stamp->time);
    out << ',';
    if (r.run->stamp) field(out, r.run->stamp->zone);
    out << ',';
    if (r.run->threads) out << *r.run->threads;
    out << ',' << test_name(key.test) << ',' << scope_name(key.scope) << ',';
    if (key.scope == Scope::thread) out << key.thread;
    out << ',' << quantity_name(key.quantity) << ',' << unit_name(key.quantity) << ','
        << format_number(r.figure->value) << '\n';
  }
}

}  // namespace results
