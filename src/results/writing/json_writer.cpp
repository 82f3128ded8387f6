// JSON output through nlohmann::json, one record at a time.
#include "results/writing/json_writer.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "results/model/records.hpp"

namespace results {

namespace {

// The fields every record has, in the order of record_fields.
nlohmann::ordered_json figure_object(const std::string& file, nlohmann::ordered_json time,
                                     nlohmann::ordered_json zone, nlohmann::ordered_json threads,
                                     const FigureKey& key, std::string_view unit, double value) {
  nlohmann::ordered_json record;
  record["file"] = file;
  record["time"] = std::move(time);
  record["zone"] = std::move(zone);
  record["threads"] = std::move(threads);
  record["test"] = test_name(key.test);
  record["scope"] = scope_name(key.scope);
  record["thread"] = is_numbered(key.scope) ? nlohmann::ordered_json(key.thread) : nullptr;
  record["quantity"] = quantity_name(key.quantity);
  record["unit"] = unit;
  record["value"] = std::isfinite(value) ? nlohmann::ordered_json(value) : nullptr;
  return record;
}

}  // namespace

void write_json(std::ostream& out, const std::vector<Run>& runs,
                const std::vector<StatisticRecord>* statistics) {
  using Json = nlohmann::ordered_json;
  auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  // The document of one array dumped with an indent of 2, written record by
  // record as each is made, so that memory does not grow with the export.
  bool first = true;
  auto emit = [&out, &first](const Json& record) {
    out << (first ? "[\n" : ",\n");
    first = false;
    const std::string text = record.dump(2, ' ', false, Json::error_handler_t::replace);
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
    const RunStamp* stamp = r.run->stamp ? &*r.run->stamp : nullptr;
    Json record = figure_object(r.run->source, stamp ? Json(stamp->time) : Json(nullptr),
                                stamp ? Json(stamp->zone) : Json(nullptr), optional(r.run->threads),
                                r.figure->key, unit_name(r.figure->key.quantity), r.figure->value);
    if (statistics) record["statistic"] = nullptr;
    emit(record);
  }
  if (statistics) {
    for (const StatisticRecord& r : *statistics) {
      Json record = figure_object(r.group->label, nullptr, nullptr,
                                  optional(group_threads(*r.group)), r.key, r.unit, r.value);
      record["statistic"] = r.statistic;
      emit(record);
    }
  }
  out << (first ? "[]\n" : "\n]\n");
}

}  // namespace results
