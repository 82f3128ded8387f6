// OUT/latency.csv: one row per directory, test, scope, call, batch and
// non-empty bucket, so that the results tool recomputes the latency table
// from it exactly. The bucket scheme itself is recorded in
// comparison.json (latency_object).
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>
#include <ostream>
#include <span>

#include "results/model/latency.hpp"

namespace results::latency {

// The header line, then one line per row: the label as blocks.csv writes
// it, the test, scope and call by name, the batch and its rounds, the bucket's index,
// its bounds in nanoseconds (the last bucket's high empty), its calls and
// the sum of their nanoseconds.
// With hosts (an MPI job's comparison), each row ends in its host, empty
// for every process's calls, and host_rows follow the rows.
void write_latency_csv(std::ostream& out, std::span<const Row> rows,
                       std::span<const Row> host_rows = {}, bool hosts = false);

// comparison.json's "latency": the bucket scheme (exact_below_ns,
// sub_buckets, last_bucket_from_ns, buckets) and, when known, the
// clock's step the times were read with (clock_step_ns).
nlohmann::ordered_json latency_object(std::optional<std::uint64_t> clock_step_ns);

}  // namespace results::latency
