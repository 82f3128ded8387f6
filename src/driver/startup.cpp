// Start-up and exit steps of the run.
#include "driver/startup.hpp"

#include <omp.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "report/results_file.hpp"
#include "report/vocabulary.hpp"
#include "state/state.hpp"

std::int32_t cap_threads(std::int32_t m) { return m < 129 ? m : 128; }

std::int64_t requested_threads(std::int32_t runtime_maximum, const char* num_threads) {
  constexpr std::int64_t beyond_any_cap = std::numeric_limits<std::int64_t>::max();
  // The first count of the list, in decimal, saturating rather than wrapping.
  std::int64_t asked = -1;
  if (num_threads != nullptr) {
    const char* p = num_threads;
    while (std::isspace(static_cast<unsigned char>(*p))) p++;
    if (*p == '+') p++;
    if (*p >= '0' && *p <= '9') {
      asked = 0;
      for (; *p >= '0' && *p <= '9'; p++)
        asked = asked > (beyond_any_cap - 9) / 10 ? beyond_any_cap : asked * 10 + (*p - '0');
      while (std::isspace(static_cast<unsigned char>(*p))) p++;
      if (*p != '\0' && *p != ',') asked = -1;  // not a count the runtime takes either
    }
  }
  if (asked > std::numeric_limits<std::int32_t>::max()) return asked;
  if (runtime_maximum <= 0) return asked > 0 ? asked : beyond_any_cap;
  return runtime_maximum;
}

std::int32_t team_size(std::int64_t requested, std::int64_t thread_limit) {
  std::int32_t size = requested > 128 || requested < 1 ? 128 : static_cast<std::int32_t>(requested);
  if (thread_limit >= 1 && thread_limit < size) size = static_cast<std::int32_t>(thread_limit);
  return size;
}

void configure_threads() {
  threads_f = requested_threads(omp_get_max_threads(), std::getenv("OMP_NUM_THREADS"));
  threads = team_size(threads_f, omp_get_thread_limit());
  // Every region must run with the whole team the report names: no dynamic
  // adjustment, and the regions active whatever OMP_MAX_ACTIVE_LEVELS says.
  omp_set_dynamic(0);
  omp_set_max_active_levels(1);
  omp_set_num_threads(threads);
}

void name_results_file() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) {
    format_results_name(resultfile, sizeof resultfile, benchmark_results_tag, nullptr, nullptr);
    return;
  }
  format_results_name(resultfile, sizeof resultfile, benchmark_results_tag, *local);
}
