// The measured directories locked for the whole comparison, with the lock
// the benchmark takes on its working directory: two comparisons of one
// directory, or a comparison and a benchmark run in it, would time each
// other's work, so the second is refused before it measures anything.
#pragma once

#include <string>
#include <vector>

#include "comparing/preflight.hpp"

namespace compare {

class DirectoryLocks {
 public:
  DirectoryLocks() = default;
  ~DirectoryLocks();
  DirectoryLocks(const DirectoryLocks&) = delete;
  DirectoryLocks& operator=(const DirectoryLocks&) = delete;

  // Locks every target's directory; empty when all are held (or cannot be
  // locked on their file system), else the refusal, naming the directory
  // and, when another comparison holds it, that comparison's process.
  std::string take(const std::vector<Target>& targets);

 private:
  std::vector<int> held_;
};

// Why the directory at path is busy: "another comparison (process N) is
// measuring it" when a live comparison's work subdirectory stands in it,
// else "another run is using this directory".
std::string busy_reason(const std::string& path);

}  // namespace compare
