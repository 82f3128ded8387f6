// Reads a results file with a size bound and hands its text to the parser.
#include "results/reading/load.hpp"

#include <cstring>

#include "results/reading/bounded_file.hpp"
#include "results/reading/file_name.hpp"
#include "results/reading/words.hpp"

namespace results {

namespace {

// Builds the result for a file that gave no report. The run has its source but no figures, so
// usable() is false and load_groups leaves it out after showing the diagnostic.
LoadedFile failed(const std::string& path, std::string reason) {
  LoadedFile file;
  file.run.source = path;
  file.diagnostics.push_back(Diagnostic{0, std::move(reason)});
  return file;
}

}  // namespace

LoadedFile load_results_file(const std::string& path) {
  // Links are followed here, unlike for environment.json, so a results file may be given through a
  // symbolic link. The checks on type and size then apply to the link's target.
  BoundedFile file = read_bounded_file(path, max_results_file_bytes, Links::follow);
  switch (file.failure) {
    case BoundedFile::Failure::none:
      return load_results_text(path, file.text);
    case BoundedFile::Failure::open:
      return failed(path, std::string("cannot open: ") + std::strerror(file.error));
    case BoundedFile::Failure::status:
    case BoundedFile::Failure::read:
      return failed(path, std::string("cannot read: ") + std::strerror(file.error));
    case BoundedFile::Failure::directory:
      return failed(path, "is a directory");
    case BoundedFile::Failure::not_regular:
      return failed(path, "not a regular file");
    case BoundedFile::Failure::too_large:
      return failed(path, "larger than 16 MiB: not a results file");
  }
  return failed(path, "cannot read");
}

LoadedFile load_results_text(const std::string& path, std::string_view text) {
  if (text.empty()) return failed(path, "empty file");
  ParsedReport report = parse_report(text);
  LoadedFile file;
  file.run.source = path;
  file.run.threads = report.threads;
  file.run.processes = report.processes;
  file.run.hosts = std::move(report.hosts);
  // The stamp comes from the path, not from the text. A file under any other name still loads,
  // only without a time and zone.
  file.run.stamp = parse_results_name(path);
  file.run.figures = std::move(report.figures);
  file.diagnostics = std::move(report.diagnostics);
  file.unlisted = report.unlisted;
  // Added after the parser's diagnostics have been moved in, as that assignment would overwrite
  // it. The parser's own diagnostics are kept and come first.
  if (file.run.figures.empty()) {
    file.diagnostics.push_back(Diagnostic{0, "no benchmark figures: not a results file"});
  }
  return file;
}

std::vector<std::string> split_null_separated(std::string_view list) {
  std::vector<std::string> names;
  for (std::string_view name : split_at(list, '\0')) {
    // A list that ends in NUL, such as "a", NUL, "b", NUL, gives just "a" and "b". The names are
    // copied, so they may outlive the list.
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

}  // namespace results
