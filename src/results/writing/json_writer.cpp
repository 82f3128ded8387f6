// JSON output through nlohmann::json.
#include "results/writing/json_writer.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "results/model/records.hpp"

namespace results {

void write_json(std::ostream& out, const std::vector<Run>& runs) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const Record& r : figure_records(runs)) {
    const FigureKey& key = r.figure->key;
    nlohmann::ordered_json record;
    record["file"] = r.run->source;
    record["time"] = r.run->stamp ? nlohmann::ordered_json(r.run->stamp->time) : nullptr;
    record["zone"] = r.run->stamp ? nlohmann::ordered_json(r.run->stamp->zone) : nullptr;
    record["threads"] = r.run->threads ? nlohmann::ordered_json(*r.run->threads) : nullptr;
    record["test"] = test_name(key.test);
    record["scope"] = scope_name(key.scope);
    record["thread"] = key.scope == Scope::thread ? nlohmann::ordered_json(key.thread) : nullptr;
    record["quantity"] = quantity_name(key.quantity);
    record["unit"] = unit_name(key.quantity);
    double value = r.figure->value;
    record["value"] = std::isfinite(value) ? nlohmann::ordered_json(value) : nullptr;
    array.push_back(std::move(record));
  }
  out << array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace results
