// fork, environment and redirections, exec; output through files.
#include "run_compare.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "../common/files.hpp"

namespace compare_test {

// Output goes to files in a temporary directory, not pipes, so the child can't block on a full
// pipe while the parent waits.
Outcome run_compare(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::filesystem::path& cwd,
                    const std::function<void(pid_t)>& while_running, const std::string& binary) {
  test_support::TempDir io("compare-io");
  std::string out_path = (io.path() / "out").string(), err_path = (io.path() / "err").string();
  std::vector<std::string> argv_text{binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // These pointers refer into argv_text, which must stay unchanged until execv; the closing null
  // ends the list.
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Status 120 means the setup failed, 121 below that execv did; _exit keeps the child from
    // flushing stdio buffers copied from the parent.
    if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) _exit(120);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const std::string& entry : env) {
      // Only the first equals sign splits, so "A=b=c" sets A to "b=c".
      std::size_t equals = entry.find('=');
      ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    ::execv(binary.c_str(), argv.data());
    _exit(121);
  }
  Outcome outcome;
  if (pid < 0) return outcome;
  // Called before waitpid, so the pid stays reserved even if the child has already ended.
  if (while_running) while_running(pid);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal keeps status -1.
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  outcome.out = test_support::read_file(out_path);
  outcome.err = test_support::read_file(err_path);
  return outcome;
}

std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n++;
  return n;
}

std::vector<std::string> entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace compare_test
