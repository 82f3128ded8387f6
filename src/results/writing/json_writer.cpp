// JSON output through nlohmann::json, one record at a time.
#include "results/writing/json_writer.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "results/model/records.hpp"
#include "results/writing/environment_json.hpp"
#include "results/writing/json_text.hpp"

namespace results {

namespace {

using Json = nlohmann::ordered_json;

// The record's fields by name, in the order of record_fields; null for what
// is absent and for figures that are not finite.
Json record_object(const RecordValues& values) {
  Json record;
  for (std::size_t i = 0; i < values.size(); i++) {
    Json& field = record[record_fields[i]];
    if (const auto* text = std::get_if<std::string_view>(&values[i])) {
      field = *text;
    } else if (const auto* count = std::get_if<long long>(&values[i])) {
      field = *count;
    } else if (const auto* figure = std::get_if<double>(&values[i]);
               figure && std::isfinite(*figure)) {
      field = *figure;
    }
  }
  return record;
}

}  // namespace

void write_json(std::ostream& out, const std::vector<Run>& runs,
                const std::vector<StatisticRecord>* statistics) {
  bool environments = any_environment(runs);
  // The document of one array dumped with an indent of 2, written record by
  // record as each is made, so that memory does not grow with the export.
  bool first = true;
  auto emit = [&out, &first](const Json& record) {
    out << (first ? "[\n" : ",\n");
    first = false;
    const std::string text =
        terminal_safe_json(record.dump(2, ' ', false, Json::error_handler_t::replace));
    // A dumped string holds no raw line feed, so lines are the object's own.
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      out << "  " << std::string_view(text).substr(start, end - start);
      if (end == std::string::npos) break;
      out << '\n';
      start = end + 1;
    }
  };
  for (const Record& r : figure_records(runs)) {
    Json record = record_object(record_values(r));
    if (environments) record["environment"] = environment_object(r.run->environment.get());
    if (statistics) record["statistic"] = nullptr;
    emit(record);
  }
  if (statistics) {
    for (const StatisticRecord& r : *statistics) {
      Json record = record_object(record_values(r));
      if (environments) record["environment"] = environment_object(group_environment(*r.group));
      record["statistic"] = r.statistic;
      emit(record);
    }
  }
  out << (first ? "[]\n" : "\n]\n");
}

}  // namespace results
