// stat + access(X_OK) on each candidate in turn.
#include "comparing/benchmark_path.hpp"
#include "results/model/concat.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "results/model/printable.hpp"

namespace compare {

namespace {

// Looks for a program to start by trying candidates in a fixed order and taking the first that
// unusable has nothing against. What is found goes through absolute at once, because a run changes
// into the measured directory before it executes the program, where a relative path would lead
// elsewhere.
constexpr const char* benchmark_name = "ulvane-yelb";

// Empty when the file is a regular file we may execute, else why not.
std::string unusable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  // Directories often pass X_OK too, as search permission, so the type is checked first. stat
  // follows links, so a link to a regular file is accepted.
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (::access(path.c_str(), X_OK) != 0)
    return results::concat({"not executable: ", std::strerror(errno)});
  return "";
}

std::string absolute(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  // When the path cannot be resolved, it is returned as it was given.
  if (resolved == nullptr) return path;
  std::string out = resolved;
  std::free(resolved);
  return out;
}

}  // namespace

FoundBenchmark find_benchmark(const std::string& given, const std::string& self_directory,
                              const char* path_variable) {
  if (!given.empty()) {
    // A given path that fails ends the search, so no other benchmark is measured in its place
    // unnoticed.
    std::string why = unusable(given);
    if (!why.empty()) {
      return {"", results::concat(
                      {"the benchmark ", results::printable(given), " cannot be run: ", why})};
    }
    return {absolute(given), ""};
  }
  if (!self_directory.empty()) {
    std::string beside = results::concat({self_directory, "/", benchmark_name});
    if (unusable(beside).empty()) return {absolute(beside), ""};
  }
  if (path_variable != nullptr) {
    std::string_view rest = path_variable;
    for (;;) {
      std::size_t colon = rest.find(':');
      std::string_view directory = rest.substr(0, colon);
      // An empty PATH entry means the current directory: "/a::/b" tries /a, then ".", then /b.
      if (directory.empty()) directory = ".";
      std::string candidate = results::concat({directory, "/", benchmark_name});
      if (unusable(candidate).empty()) return {absolute(candidate), ""};
      // Must come before the next line: npos + 1 is 0, which would remove nothing and loop for
      // good.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return {"",
          "cannot find the benchmark ulvane-yelb beside this program or on PATH "
          "(give it with --benchmark PATH)"};
}

std::string own_path() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the length it returns.
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string own_directory() {
  const std::string path = own_path();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace compare
