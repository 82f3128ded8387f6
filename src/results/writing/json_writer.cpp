// JSON output through nlohmann::json.
#include "results/writing/json_writer.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "results/model/records.hpp"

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
  Json array = Json::array();
  for (const Record& r : figure_records(runs)) {
    Json record = record_object(record_values(r));
    if (statistics) record["statistic"] = nullptr;
    array.push_back(std::move(record));
  }
  if (statistics) {
    for (const StatisticRecord& r : *statistics) {
      Json record = record_object(record_values(r));
      record["statistic"] = r.statistic;
      array.push_back(std::move(record));
    }
  }
  out << array.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace results
