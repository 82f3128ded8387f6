// Start-up and exit steps of the run: thread cap, results-file name, banner
// and the closing lines.
#pragma once

#include <cstdint>
#include <ostream>

// The thread count the benchmark uses for a runtime maximum of m: m itself
// up to 128, else 128.
std::int32_t cap_threads(std::int32_t m);

// Reads the runtime's maximum thread count into threads_f, caps it into
// threads and makes that the team size of every later parallel region.
void configure_threads();

// Names the results file from the current local time and zone.
void name_results_file();

// Console banner, file banner and, when the maximum exceeded the cap, the
// thread-limit line on both sinks.
void print_banner(std::ostream& console, std::ostream& file, std::int32_t thread_count,
                  std::int64_t uncapped_count);

// The console-only lines that end a run.
void print_exit_lines(std::ostream& console, const char* results_path);
