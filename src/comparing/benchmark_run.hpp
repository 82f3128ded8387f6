// One run of the benchmark in a directory: started with its standard input
// from /dev/null, its output discarded and its standard error kept, waited
// for, and ended early on SIGINT or SIGTERM.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace compare {

struct RunOutcome {
  bool started = false;
  int wait_status = 0;      // as waitpid gives it, when started
  int interrupted_by = 0;   // SIGINT or SIGTERM that ended the run, or 0
  std::string stderr_tail;  // the last lines of its standard error
  std::string problem;      // why it could not be started
};

// Runs program in directory with exactly the environment given
// ("NAME=value" each). tick is called about once a second while it runs,
// when ticking is on.
RunOutcome run_benchmark(const std::string& program, const std::string& directory,
                         const std::vector<std::string>& environment,
                         const std::function<void()>& tick);

// "exit status 3", "killed by signal 9 (Killed)".
std::string describe_status(int wait_status);

// The last max_lines lines of text, each printable and indented.
std::string tail_lines(const std::string& text, std::size_t max_lines);

}  // namespace compare
