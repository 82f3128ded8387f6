// CSV text fields, guarded and quoted only when they must be.
#include "results/writing/csv_text.hpp"

#include "results/model/printable.hpp"
#include "results/reading/csv_guard.hpp"

namespace results {

void write_csv_text(std::ostream& out, std::string_view text) {
  const std::string_view guard = csv_guard(text);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << guard << text;
    return;
  }
  out << '"' << guard;
  for (char c : text) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

void write_csv_escaped_text(std::ostream& out, std::string_view text) {
  write_csv_text(out, escaped(text));
}

}  // namespace results
