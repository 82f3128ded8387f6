// A text field of the CSV files this project writes (blocks.csv,
// latency.csv and the results tool's export): one quoting for all, so
// that every reader takes back the same text.
#pragma once

#include <ostream>
#include <string_view>

namespace results {

// The spreadsheet guard (reading/csv_guard.hpp), then RFC 4180: quoted,
// with quotes doubled, when the text holds a comma, a quote or a line end;
// otherwise as it is.
void write_csv_text(std::ostream& out, std::string_view text);

}  // namespace results
