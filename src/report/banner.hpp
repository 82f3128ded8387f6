// The lines that open and close a run: banners, the thread-limit line and
// the closing lines. (Who else reads this text: src/report/README.md.)
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// Console banner, file banner and, when the requested count exceeded the
// cap, the thread-limit line on both sinks.
void print_banner(std::ostream& console, std::ostream& file, std::int32_t thread_count,
                  std::int64_t uncapped_count);

// The console-only lines that end a run. The line naming the results file
// (its whole path, results_path) is printed only when it was saved.
void print_exit_lines(std::ostream& console, const std::string& path, bool saved);
