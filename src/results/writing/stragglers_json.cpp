// The stragglers' entries, numbers that JSON cannot hold as null.
#include "results/writing/stragglers_json.hpp"

#include <cmath>

namespace results::blocks {

// Turns each stragglers row into one object, in the analysis's order; ordered_json keeps the keys
// as assigned below, and no rows give an empty array.
nlohmann::ordered_json stragglers_json(const BlocksAnalysis& analysis) {
  using Json = nlohmann::ordered_json;
  // Both branches name Json so that the lambda has one return type.
  auto number = [](double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); };
  Json list = Json::array();
  for (const Stragglers& row : analysis.stragglers) {
    Json entry;
    entry["test"] = test_name(row.test);
    entry["directory"] = row.directory;
    entry["blocks"] = row.blocks;
    entry["aggregate_to_sum"] = number(row.aggregate_to_sum);
    entry["longest_to_median"] = number(row.longest_to_median);
    // Made an object explicitly, so that a row without hosts gives {} instead of null; a repeated
    // host would keep its last count.
    Json last = Json::object();
    for (const HostEnds& host : row.ended_last) last[host.host] = host.blocks;
    entry["ended_last"] = std::move(last);
    entry["mostly_last"] = row.mostly_last.empty() ? Json(nullptr) : Json(row.mostly_last);
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace results::blocks
