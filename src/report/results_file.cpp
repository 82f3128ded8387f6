// Results-file naming: the name comes from the local time and zone, the
// full path from the working directory found at start-up.
#include "report/results_file.hpp"

#include <cerrno>
#include <cstdio>
#include <ostream>

#include "state/state.hpp"

void format_results_name(char* out, std::size_t size, const char* zone, const char* asctime_text) {
  // The zone comes from the environment: a '/' in it would put the file
  // in another directory, so it is written as '_'.
  char safe_zone[256];
  std::snprintf(safe_zone, sizeof safe_zone, "%s", zone ? zone : "");
  for (char* c = safe_zone; *c != '\0'; c++)
    if (*c == '/') *c = '_';
  std::snprintf(out, size, "results_ulvane_yelb_mac @ %s time %s.txt", safe_zone,
                asctime_text ? asctime_text : "");
}

void format_results_name(char* out, std::size_t size, const std::tm& local) {
  format_results_name(out, size, local.tm_zone, std::asctime(&local));
}

void note_results_file_state(const std::ostream& fout) {
  if (fout.good() || results_file_error != 0) return;
  results_file_error = errno != 0 ? errno : EIO;
}

void format_results_path(char* out, std::size_t size, const char* dir, const char* name) {
  if (dir == nullptr) {
    std::snprintf(out, size, "%s", name);
    return;
  }
  std::snprintf(out, size, "%s/%s", dir, name);
}
