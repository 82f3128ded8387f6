// latency.csv checked row by row.
#include "results/reading/latency_file.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "results/model/concat.hpp"
#include "results/reading/blocks_files.hpp"
#include "results/reading/csv_cursor.hpp"
#include "results/reading/csv_guard.hpp"

namespace results::latency {

namespace {

// Columns every row has, host not among them: with hosts the row has twelve fields and the host
// sits at index 11, which is this constant used as an index.
constexpr std::size_t fields_per_row = 11;
// Small enough that a row's rounds, once checked against it, fit the int they are cast to.
constexpr std::uint64_t max_rounds = 10000000;

// The whole word must be digits: from_chars takes no leading space or sign for an unsigned type, a
// leftover as in "12x" leaves ptr short of end, and a value past 2^64 - 1 sets ec. Leading zeros
// pass, so "007" reads as 7.
std::optional<std::uint64_t> whole_number(std::string_view word) {
  std::uint64_t value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (word.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Checks run from the field count on, and the first to fail sets reason, so a row with several
// faults is told for one only. The count comes first because the indexing after it relies on it.
std::optional<Row> row_of(const std::vector<std::string>& fields,
                          const std::vector<std::string>& directories,
                          const std::vector<std::string>& hosts, std::string& reason) {
  const std::size_t expected = fields_per_row + (hosts.empty() ? 0 : 1);
  if (fields.size() != expected) {
    reason = concat(
        {std::to_string(fields.size()), " fields where ", std::to_string(expected), " belong"});
    return std::nullopt;
  }
  Row row{};
  if (!hosts.empty()) {
    // The guard comes off before the lookup, since hosts holds plain names: a field '=a is looked
    // up as =a. An empty host skips the lookup.
    row.host = std::string(without_csv_guard(fields[fields_per_row]));
    if (!row.host.empty() && std::find(hosts.begin(), hosts.end(), row.host) == hosts.end()) {
      reason = "a host the comparison does not name";
      return std::nullopt;
    }
  }
  row.directory = std::string(without_csv_guard(fields[0]));
  bool known = false;
  for (const std::string& directory : directories) known = known || directory == row.directory;
  if (!known) {
    reason = "a directory the comparison does not name";
    return std::nullopt;
  }
  const std::optional<Test> test = test_of(fields[1]);
  const std::optional<Scope> scope = scope_of(fields[2]);
  const std::optional<int> call = test ? call_named(*test, fields[3]) : std::nullopt;
  if (!test || !call) {
    reason = "a test and call without latency figures";
    return std::nullopt;
  }
  if (!scope) {
    reason = "a scope other than single or overall";
    return std::nullopt;
  }
  const std::optional<std::uint64_t> batch = whole_number(fields[4]);
  const std::optional<std::uint64_t> rounds = whole_number(fields[5]);
  const std::optional<std::uint64_t> bucket = whole_number(fields[6]);
  // Compared while still 64 bits wide; casting first could turn a huge number into a small,
  // valid-looking batch.
  if (!batch || *batch >= static_cast<std::uint64_t>(results::blocks::batch_count)) {
    reason = concat(
        {"a batch that is not one of 0 to ", std::to_string(results::blocks::batch_count - 1)});
    return std::nullopt;
  }
  if (!rounds || *rounds < 1 || *rounds > max_rounds) {
    reason = concat({"rounds that are not a count from 1 to ", std::to_string(max_rounds)});
    return std::nullopt;
  }
  if (!bucket || *bucket >= static_cast<std::uint64_t>(bucket_count)) {
    reason = concat({"a bucket that is not one of 0 to ", std::to_string(bucket_count - 1)});
    return std::nullopt;
  }
  const int b = static_cast<int>(*bucket);
  const std::optional<std::uint64_t> low = whole_number(fields[7]);
  const std::uint64_t high_expected = bucket_high(b);
  // An empty field reads as 0, so it matches only a bucket whose bucket_high is 0, the one without
  // an upper bound. For any other bucket it fails the comparison below.
  const std::optional<std::uint64_t> high =
      fields[8].empty() ? std::optional<std::uint64_t>(0) : whole_number(fields[8]);
  if (!low || *low != bucket_low(b) || !high || *high != high_expected) {
    reason = "bucket bounds that are not the bucket's own";
    return std::nullopt;
  }
  const std::optional<std::uint64_t> count = whole_number(fields[9]);
  const std::optional<std::uint64_t> sum = whole_number(fields[10]);
  // A zero count has to be turned away here, as the mean below divides by it.
  if (!count || *count == 0 || !sum) {
    reason = "a count or sum that is not a whole number (a count at least 1)";
    return std::nullopt;
  }
  // Every call in the bucket lies within its bounds, so the mean does too
  // (floor(sum / count) >= low exactly when sum >= count x low, and below
  // high exactly when sum < count x high: no product to overflow).
  const std::uint64_t floor_mean = *sum / *count;
  // With bounds 100 and 200 and a count of 3, a sum of 599 has floor mean 199 and fits, 600 gives
  // 200 and 299 gives 99, and both are refused.
  const bool sum_fits = floor_mean >= *low && (high_expected == 0 || floor_mean < high_expected);
  if (!sum_fits) {
    reason = "a sum that its count and the bucket's bounds do not allow";
    return std::nullopt;
  }
  row.test = *test;
  row.scope = *scope;
  row.call = *call;
  row.batch = static_cast<int>(*batch);
  row.rounds = static_cast<int>(*rounds);
  row.bucket = b;
  row.cell = {*count, *sum};
  return row;
}

// The totals of the rows kept so far: the calls over the whole file,
// which bound every count the table adds up (a distribution's, a batch's,
// the calls past the last bucket over all distributions), and each
// call's nanoseconds per directory, test and scope, which bound every sum
// a distribution or batch merges. A row that would carry either past
// 2^64 - 1 is left out, so that no merge of the rows kept wraps.
class Totals {
 public:
  // Both limits are tested before either total changes, so a refused row adds nothing. Subtracting
  // from the maximum keeps the test itself from wrapping: with calls_ at 2^64 - 3, a count of 2
  // passes and 3 is refused.
  bool admit(const Row& row, std::string& reason) {
    std::uint64_t& ns = ns_[{row.directory, row.test, row.scope, row.call, row.host}];
    if (row.cell.count > UINT64_MAX - calls_) {
      reason = "a count that would carry the file's calls past 2^64 - 1";
      return false;
    }
    if (row.cell.sum_ns > UINT64_MAX - ns) {
      reason = "a sum that would carry its call's nanoseconds in its directory past 2^64 - 1";
      return false;
    }
    calls_ += row.cell.count;
    ns += row.cell.sum_ns;
    return true;
  }

 private:
  std::uint64_t calls_ = 0;
  // Batch and bucket are left out of the key, so one total spans all of a call's batches and
  // buckets for that host.
  std::map<std::tuple<std::string, Test, Scope, int, std::string>, std::uint64_t> ns_;
};

}  // namespace

// Whether hosts is empty settles the header wanted, the field limit and the key's use of host
// together. Any other first line refuses the whole file, with no row read.
LatencyRows parse_latency_csv(std::string_view text, const std::vector<std::string>& directories,
                              const std::vector<std::string>& hosts) {
  const auto [header, body] = split_header(text);
  const std::string_view wanted =
      hosts.empty() ? latency_csv_header : latency_csv_header_of_clients;
  if (header != wanted) {
    LatencyRows read;
    read.refused = concat({"the first line is not \"", wanted, "\""});
    return read;
  }
  Totals totals;
  return read_csv_table<Row>(
      body, fields_per_row + (hosts.empty() ? 0 : 1), results::blocks::max_told_rows,
      [&](const std::vector<std::string>& fields, std::string& reason) {
        return row_of(fields, directories, hosts, reason);
      },
      [](const Row& row) {
        // Rounds is not part of the key: a second row for the same bucket is a repeat even if its
        // rounds differ, and the first one kept stands.
        return std::tuple{row.directory, row.test,   row.scope, row.call,
                          row.batch,     row.bucket, row.host};
      },
      "a bucket already read (same directory, test, scope, call, batch, bucket and host)",
      [&totals](const Row& row, std::string& reason) { return totals.admit(row, reason); });
}

}  // namespace results::latency
