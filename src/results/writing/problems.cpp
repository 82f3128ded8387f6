// Writes a file's diagnostics in the FILE:LINE: form editors understand.
#include "results/writing/problems.hpp"

#include "results/model/printable.hpp"

namespace results {

void print_problems(std::ostream& out, const LoadedFile& file) {
  std::string name = printable(file.run.source);
  for (const Diagnostic& d : file.diagnostics) {
    out << name;
    if (d.line > 0) out << ':' << d.line;
    out << ": " << d.reason << '\n';
  }
  if (file.unlisted > 0) out << name << ": " << file.unlisted << " more problems not shown\n";
}

}  // namespace results
