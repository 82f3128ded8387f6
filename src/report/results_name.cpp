// Results-file naming: the name comes from the program's tag and the local
// time and zone, the full path from the working directory found at
// start-up. Nothing here touches the benchmark's state, so both programs
// share it.
#include <cstdio>

#include "report/results_file.hpp"

void format_results_name(char* out, std::size_t size, const char* tag, const char* zone,
                         const char* asctime_text) {
  // The zone comes from the environment: a '/' in it would put the file
  // in another directory, so it is written as '_'.
  char safe_zone[256];
  std::snprintf(safe_zone, sizeof safe_zone, "%s", zone ? zone : "");
  for (char* c = safe_zone; *c != '\0'; c++)
    if (*c == '/') *c = '_';
  std::snprintf(out, size, "results_ulvane_yelb_%s @ %s time %s.txt", tag, safe_zone,
                asctime_text ? asctime_text : "");
}

void format_results_name(char* out, std::size_t size, const char* tag, const std::tm& local) {
  format_results_name(out, size, tag, local.tm_zone, std::asctime(&local));
}

void format_results_path(char* out, std::size_t size, const char* dir, const char* name) {
  if (dir == nullptr) {
    std::snprintf(out, size, "%s", name);
    return;
  }
  std::snprintf(out, size, "%s/%s", dir, name);
}
