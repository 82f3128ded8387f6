// Reads latency.csv back as untrusted input: every row checked against
// the comparison's directories and the bucket scheme before it is kept;
// a row that fails is left out and told.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/latency.hpp"
#include "results/reading/csv_table.hpp"
#include "results/reading/latency_csv_header.hpp"

namespace results::latency {

// Far beyond what a day of latency figures writes.
inline constexpr std::size_t max_latency_csv_bytes = std::size_t{256} << 20;

// latency.csv's rows, and the rows left out.
using LatencyRows = CsvTable<Row>;

// The rows of latency.csv: exactly the header, then eleven fields a row,
// a directory the comparison names, a test with latency figures, scope
// single or overall, one of the test's calls, a batch from 0 to
// batch_count - 1 and its rounds from 1, a bucket of the scheme with its
// own bounds, a count of at least 1 and a sum its count and bounds allow.
// A row that repeats an earlier row's directory, test, scope, call, batch
// and bucket is left out, and so is one whose count would carry the
// calls of the rows kept past 2^64 - 1, or whose sum would carry its
// call's nanoseconds (in its directory, test and scope) past it: no
// merge of the rows kept can wrap.
// With hosts (an MPI job's comparison's), the header ends in host and every
// row in its host: empty for every process's calls, else one of hosts.
LatencyRows parse_latency_csv(std::string_view text, const std::vector<std::string>& directories,
                              const std::vector<std::string>& hosts = {});

}  // namespace results::latency
