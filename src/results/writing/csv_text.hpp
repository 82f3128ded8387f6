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

// For the results tool's exports, which line tools read a line at a time:
// the text escaped (model/printable.hpp's escaped(), so no control
// character is left and the text can be taken back), then written as
// write_csv_text writes it. A record is then always one line.
void write_csv_escaped_text(std::ostream& out, std::string_view text);

}  // namespace results
