// Start-up and exit steps of the run.
#include "driver/startup.hpp"

#include <omp.h>

#include <ctime>

#include "report/results_file.hpp"
#include "state/state.hpp"

namespace {
constexpr const char* title =
    "Pravel :: Korundel Benchmark Ulvane Yelb for Mac on x86 64bit system 2019.12.25.";
constexpr const char* copyright_line = "Copyright (C) 2026 The ulvane-yelb developers.";
constexpr const char* support_line = "Support: ulvane-yelb-support@example.org";
constexpr const char* limit_line =
    "The threads limitation of Yelb Edition is set to maximum 128 threads.";
}  // namespace

std::int32_t cap_threads(std::int32_t m) { return m < 129 ? m : 128; }

void configure_threads() {
  const std::int32_t m = omp_get_max_threads();
  threads_f = m;
  threads = cap_threads(m);
  omp_set_num_threads(threads);
}

void name_results_file() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) {
    format_results_name(resultfile, sizeof resultfile, nullptr, nullptr);
    return;
  }
  format_results_name(resultfile, sizeof resultfile, *local);
}

void print_banner(std::ostream& console, std::ostream& file, std::int32_t thread_count,
                  std::int64_t uncapped_count) {
  console << std::endl;
  console << title << std::endl;
  console << copyright_line << std::endl;
  console << support_line << std::endl;
  console << std::endl;
  console << std::endl;
  console << std::endl;
  console << "Thread(s): " << thread_count << std::endl;
  console << std::endl;

  file << title << std::endl;
  file << std::endl;
  file << "Thread(s): " << thread_count << std::endl;
  file << std::endl;

  if (uncapped_count > 128) {
    console << limit_line << std::endl;
    file << limit_line << std::endl;
  }
}

void print_exit_lines(std::ostream& console, const char* results_path) {
  console << "Results have been saved in a file and you can find it at: " << results_path
          << std::endl;
  console << std::endl;
  console << std::endl;
  console << "Press Enter to Exit." << std::endl;
}
