// A CSV file's table as read back: the rows kept, and the ones left out
// (refused, or repeating an earlier row's key) told and counted. One type
// and one loop for blocks.csv and latency.csv.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "results/reading/csv_cursor.hpp"

namespace results {

template <typename Row>
struct CsvTable {
  std::vector<Row> rows;
  // Why the whole file was refused (a wrong header), else empty.
  std::string refused;
  // "LINE: reason" for the first rows left out.
  std::vector<std::string> problems;
  std::size_t rows_left_out = 0;
};

// Reads every record of body (the text after the header), each of at
// most max_fields fields: row_of(fields, reason) gives its row or nothing
// with the reason; a row whose key(row) an earlier row kept already is
// left out for repeat_reason; then admit(row, reason), told of every row
// about to be kept and of no other, may still leave it out (a check on
// the rows kept so far, such as totals that must not overflow). The
// first max_told rows left out are told.
template <typename Row, typename RowOf, typename Key, typename Admit>
CsvTable<Row> read_csv_table(std::string_view body, std::size_t max_fields, std::size_t max_told,
                             RowOf row_of, Key key, std::string_view repeat_reason, Admit admit) {
  CsvTable<Row> table;
  std::set<std::decay_t<std::invoke_result_t<Key, const Row&>>> seen;
  CsvCursor cursor(body);
  std::vector<std::string> fields;
  while (!cursor.done()) {
    const std::size_t line = cursor.line() + 1;
    std::string reason;
    std::optional<Row> row;
    if (!cursor.next(fields, max_fields + 1)) {
      reason = "broken quoting or too many fields";
    } else {
      row = row_of(fields, reason);
    }
    if (row && seen.count(key(*row)) != 0) {
      reason = std::string(repeat_reason);
      row.reset();
    }
    if (row && !admit(*row, reason)) row.reset();
    if (row) seen.insert(key(*row));
    if (row) {
      table.rows.push_back(std::move(*row));
      continue;
    }
    if (table.rows_left_out++ < max_told) {
      table.problems.push_back(std::to_string(line) + ": " + reason);
    }
  }
  return table;
}

// As above, every row that passes row_of and the repeat check kept.
template <typename Row, typename RowOf, typename Key>
CsvTable<Row> read_csv_table(std::string_view body, std::size_t max_fields, std::size_t max_told,
                             RowOf row_of, Key key, std::string_view repeat_reason) {
  return read_csv_table<Row>(body, max_fields, max_told, row_of, key, repeat_reason,
                             [](const Row&, std::string&) { return true; });
}

}  // namespace results
