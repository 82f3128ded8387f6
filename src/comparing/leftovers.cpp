// Names parsed digit by digit; "gone" is kill(pid, 0) failing with ESRCH,
// so a process of another user still counts as alive.
#include "comparing/leftovers.hpp"
#include "comparing/messages.hpp"

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "results/model/printable.hpp"

namespace compare {

namespace {

// The decimal number at the front of text and the rest after it.
std::optional<long long> leading_number(std::string_view& text) {
  std::size_t digits = 0;
  long long value = 0;
  // Stopping after 12 digits keeps value at or below 999999999999, so the multiplication cannot
  // overflow a long long.
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 12) {
    value = value * 10 + (text[digits] - '0');
    digits++;
  }
  // A 13th digit gives none rather than a number cut short. On either failure text is left as it
  // was, since the prefix is removed only on success.
  if (digits == 0 || (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')) {
    return std::nullopt;
  }
  text.remove_prefix(digits);
  return value;
}

}  // namespace

std::string work_directory_name(pid_t pid, std::size_t k) {
  char name[64];
  if (k > 0) {
    // The prefix is a string_view, so its length is passed along instead of relying on a
    // terminating zero.
    std::snprintf(name, sizeof name, "%.*s%ld-%zu", static_cast<int>(work_prefix.size()),
                  work_prefix.data(), static_cast<long>(pid), k);
  } else {
    std::snprintf(name, sizeof name, "%.*s%ld", static_cast<int>(work_prefix.size()),
                  work_prefix.data(), static_cast<long>(pid));
  }
  return name;
}

std::optional<pid_t> work_directory_owner(std::string_view name) {
  if (!name.starts_with(work_prefix)) return std::nullopt;
  name.remove_prefix(work_prefix.size());
  std::optional<long long> pid = leading_number(name);
  // To kill(), 0 and negative ids mean process groups, so only a positive id may come out of here;
  // the upper bound keeps the cast to pid_t exact.
  if (!pid || *pid <= 0 || *pid > INT_MAX) return std::nullopt;
  if (!name.empty()) {
    if (name.front() != '-') return std::nullopt;
    name.remove_prefix(1);
    // The suffix must be digits up to the end: after the prefix, "12-3" yields 12, while "12-" and
    // "12-3x" yield none.
    if (!leading_number(name) || !name.empty()) return std::nullopt;
  }
  return static_cast<pid_t>(*pid);
}

std::vector<std::string> stale_leftovers(const std::string& directory) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(directory.c_str());
  // A directory that cannot be opened gives an empty list, the same as one without leftovers.
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    std::optional<pid_t> owner = work_directory_owner(entry->d_name);
    // Signal 0 delivers nothing and only tests that the process exists.
    if (owner && ::kill(*owner, 0) != 0 && errno == ESRCH) {
      // For the root the path starts empty, so that it becomes "/name" and not "//name".
      std::string path = directory == "/" ? std::string() : directory;
      path += '/';
      path += entry->d_name;
      found.push_back(std::move(path));
    }
  }
  ::closedir(dir);
  // readdir promises no order, so sorting is what keeps the messages the same from run to run.
  std::sort(found.begin(), found.end());
  return found;
}

// Subdirectories an earlier comparison, killed outright, left behind.
void name_stale_leftovers(const std::vector<Target>& targets, std::ostream& err) {
  for (const Target& target : targets) {
    for (const std::string& path : stale_leftovers(target.path)) {
      err << program_name() << ": " << results::printable(path)
          << ": left by an earlier comparison that was killed (its process is gone); remove it "
             "when it is no longer needed\n";
    }
  }
}

}  // namespace compare
