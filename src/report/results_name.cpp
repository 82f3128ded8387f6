// Results-file naming: the name comes from the program's tag and the local
// time and zone, the full path from the working directory found at
// start-up. Nothing here touches the benchmark's state, so both programs
// share it.
#include <cstdio>

#include "report/results_file.hpp"

namespace {
// The zone and date of a name whose local time is unknown.
constexpr const char* unknown_zone = "unknown";
constexpr const char* unknown_time = "Thu Jan  1 00:00:00 1970\n";
}  // namespace

void format_results_name(char* out, std::size_t size, const char* tag, const char* zone,
                         const char* asctime_text) {
  // The zone comes from the environment: a '/' in it would put the file
  // in another directory, so it is written as '_'.
  char safe_zone[256];
  std::snprintf(safe_zone, sizeof safe_zone, "%s", zone ? zone : "");
  for (char* c = safe_zone; *c != '\0'; c++)
    if (*c == '/') *c = '_';
  std::snprintf(out, size, "%s%s @ %s time %s.txt", results_name_stem, tag, safe_zone,
                asctime_text ? asctime_text : "");
}

void format_results_name(char* out, std::size_t size, const char* tag, const std::tm& local) {
  format_results_name(out, size, tag, local.tm_zone, std::asctime(&local));
}

void name_results_file(char* out, std::size_t size, const char* tag, std::time_t now) {
  std::tm local{};
  // asctime gives no text for a year it cannot print in its fixed form.
  char text[64];
  if (::localtime_r(&now, &local) != nullptr && ::asctime_r(&local, text) != nullptr) {
    format_results_name(out, size, tag, local.tm_zone, text);
    return;
  }
  format_results_name(out, size, tag, unknown_zone, unknown_time);
}

std::string results_path(const char* dir, const char* name) {
  if (dir == nullptr) return name;
  return std::string(dir) + "/" + name;
}
