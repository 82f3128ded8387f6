// Results-file naming: the name comes from the local time and zone, the
// full path from the working directory found at start-up.
#include "report/results_file.hpp"

#include <cstdio>

void format_results_name(char* out, std::size_t size, const char* zone, const char* asctime_text) {
  std::snprintf(out, size, "results_ulvane_yelb_mac @ %s time %s.txt", zone ? zone : "",
                asctime_text ? asctime_text : "");
}

void format_results_name(char* out, std::size_t size, const std::tm& local) {
  format_results_name(out, size, local.tm_zone, std::asctime(&local));
}

void format_results_path(char* out, std::size_t size, const char* dir, const char* name) {
  if (dir == nullptr) {
    std::snprintf(out, size, "%s", name);
    return;
  }
  std::snprintf(out, size, "%s/%s", dir, name);
}
