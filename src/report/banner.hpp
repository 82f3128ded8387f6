// The lines that open and close a run: banners, the thread-limit line and
// the closing lines. (Who else reads this text: src/report/README.md.)
#pragma once

#include <cstdint>
#include <ostream>

// Console banner, file banner and, when the requested count exceeded the
// cap, the thread-limit line on both sinks.
void print_banner(std::ostream& console, std::ostream& file, std::int32_t thread_count,
                  std::int64_t uncapped_count);

// The console-only lines that end a run. The line naming the results file
// (dir, which may be null, and name) is printed only when it was saved.
void print_exit_lines(std::ostream& console, const char* dir, const char* name, bool saved);
