// An MPI job's stragglers (results/model/stragglers.hpp) as JSON, for
// comparison.json and the results tool's JSON export alike.
#pragma once

#include <nlohmann/json.hpp>

#include "results/model/blocks_analysis.hpp"

namespace results::blocks {

// A list of {test, directory, blocks, aggregate_to_sum, longest_to_median,
// ended_last: {host: blocks}, mostly_last: host or null}.
nlohmann::ordered_json stragglers_json(const BlocksAnalysis& analysis);

}  // namespace results::blocks
