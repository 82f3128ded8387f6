// Writes latency.csv in the text the reader expects back.
#include "results/writing/latency_files.hpp"

#include "results/reading/latency_csv_header.hpp"
#include "results/writing/csv_text.hpp"

namespace results::latency {

namespace {

// Turns latency rows into CSV lines and the bucket scheme into a JSON object. write_latency_csv
// picks the header by its hosts flag and hands the same flag to write_row, so that header and rows
// agree on whether a host column exists.
void write_row(std::ostream& out, const Row& row, bool hosts) {
  write_csv_text(out, row.directory);
  out << ',' << test_name(row.test) << ',' << scope_name(row.scope) << ','
      << calls[static_cast<std::size_t>(row.call)].name << ',' << row.batch << ',' << row.rounds
      << ',' << row.bucket << ',' << bucket_low(row.bucket) << ',';
  // A high bound of 0 means there is none; the field stays empty but keeps its commas.
  if (const std::uint64_t high = bucket_high(row.bucket); high != 0) out << high;
  out << ',' << row.cell.count << ',' << row.cell.sum_ns;
  if (hosts) {
    out << ',';
    write_csv_text(out, row.host);
  }
  out << '\n';
}

}  // namespace

void write_latency_csv(std::ostream& out, std::span<const Row> rows, std::span<const Row> host_rows,
                       bool hosts) {
  out << (hosts ? latency_csv_header_of_clients : latency_csv_header) << '\n';
  for (const Row& row : rows) write_row(out, row, hosts);
  // Without hosts, host_rows are ignored even when given.
  if (hosts) {
    for (const Row& row : host_rows) write_row(out, row, hosts);
  }
}

nlohmann::ordered_json latency_object(std::optional<std::uint64_t> clock_step_ns) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const SchemeField& field : latency_scheme) object[std::string(field.key)] = field.value;
  // An unknown step leaves the key out, so absent differs from 0.
  if (clock_step_ns) object[std::string(clock_step_key)] = *clock_step_ns;
  return object;
}

}  // namespace results::latency
