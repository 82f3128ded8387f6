// Runs the built ulvane-yelb-compare in a directory with extra environment
// variables, its output captured, optionally acting on it while it runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace compare_test {

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not exit
  std::string out;
  std::string err;
};

Outcome run_compare(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::filesystem::path& cwd,
                    const std::function<void(pid_t)>& while_running = {},
                    const std::string& binary = ULVANE_YELB_COMPARE);

// Lines of text that contain the word, counted.
std::size_t count_of(const std::string& text, const std::string& word);

// The entries of a directory, names only, sorted.
std::vector<std::string> entries(const std::filesystem::path& directory);

}  // namespace compare_test
