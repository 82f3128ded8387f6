// The flat records that CSV and JSON share: one per figure.
#pragma once

#include <string>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

struct Record {
  const Run* run;
  const Figure* figure;
};

// Every figure of every run, runs in the order given, figures sorted by test,
// scope, thread and quantity.
std::vector<Record> figure_records(const std::vector<Run>& runs);

// The header and field names of a record, in column order.
inline constexpr const char* record_fields[] = {"file",  "time",   "zone",     "threads", "test",
                                                "scope", "thread", "quantity", "unit",    "value"};

}  // namespace results
