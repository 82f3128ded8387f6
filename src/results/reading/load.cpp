// Opens a results file with a size bound and hands its text to the parser.
#include "results/reading/load.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "results/reading/file_name.hpp"
#include "results/reading/words.hpp"

namespace results {

namespace {

LoadedFile failed(const std::string& path, std::string reason) {
  LoadedFile file;
  file.run.source = path;
  file.diagnostics.push_back(Diagnostic{0, std::move(reason)});
  return file;
}

}  // namespace

LoadedFile load_results_file(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes
  // nothing for the regular files that are read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failed(path, std::string("cannot open: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    ::close(fd);
    return failed(path, std::string("cannot read: ") + std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed(path, S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      ::close(fd);
      return failed(path, std::string("cannot read: ") + std::strerror(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > max_results_file_bytes) {
      ::close(fd);
      return failed(path, "larger than 16 MiB: not a results file");
    }
  }
  ::close(fd);
  return load_results_text(path, text);
}

LoadedFile load_results_text(const std::string& path, std::string_view text) {
  if (text.empty()) return failed(path, "empty file");
  ParsedReport report = parse_report(text);
  LoadedFile file;
  file.run.source = path;
  file.run.threads = report.threads;
  file.run.processes = report.processes;
  file.run.hosts = std::move(report.hosts);
  file.run.stamp = parse_results_name(path);
  file.run.figures = std::move(report.figures);
  file.diagnostics = std::move(report.diagnostics);
  file.unlisted = report.unlisted;
  if (file.run.figures.empty()) {
    file.diagnostics.push_back(Diagnostic{0, "no benchmark figures: not a results file"});
  }
  return file;
}

std::vector<std::string> split_null_separated(std::string_view list) {
  std::vector<std::string> names;
  for (std::string_view name : split_at(list, '\0')) {
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

}  // namespace results
