// Finding the benchmark without running it: it takes no arguments and
// would measure a whole directory if probed, so only stat and access say
// whether it can be used.
#pragma once

#include <string>

namespace compare {

struct FoundBenchmark {
  std::string path;     // absolute; empty when not found
  std::string problem;  // why not, when not found
};

// The given path when one is given; else "ulvane-yelb" in the directory of
// this program (self_directory); else the first on path_variable (PATH).
// A candidate must be a regular file this process may execute.
FoundBenchmark find_benchmark(const std::string& given, const std::string& self_directory,
                              const char* path_variable);

// This program's own path (from /proc/self/exe), or "" when unknown.
std::string own_path();

// The directory this program was started from (/proc/self/exe), or empty.
std::string own_directory();

}  // namespace compare
