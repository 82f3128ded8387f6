// fork + execve; the standard error goes to a pipe drained into its last
// KiB; the parent sleeps in sigsuspend until the child ends or a signal
// says to stop it. The child is told to end with the parent, even when the
// parent is killed outright.
#include "comparing/benchmark_run.hpp"
#include "results/model/concat.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "comparing/child_stderr.hpp"
#include "comparing/signals.hpp"
#include "results/model/printable.hpp"
#include "results/reading/words.hpp"

namespace compare {

namespace {

// Ends the child: SIGTERM, then SIGKILL if it has not gone within 5 s.
int stop_child(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; i++) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    timespec pause{0, 50 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

RunOutcome run_benchmark(const std::string& program, const std::string& directory,
                         const std::vector<std::string>& environment,
                         const std::function<void()>& tick) {
  RunOutcome outcome;
  ChildStderr child_err;
  if (std::string why = child_err.open(); !why.empty()) {
    outcome.problem = "cannot keep its standard error: " + why;
    return outcome;
  }
  const int err_fd = child_err.write_end();
  int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_in < 0 || null_out < 0) {
    outcome.problem = std::string("cannot open /dev/null: ") + std::strerror(errno);
    for (int fd : {null_in, null_out}) {
      if (fd >= 0) ::close(fd);
    }
    return outcome;
  }
  // Everything the child needs is built before the fork.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Ends with this process however it ends (SIGKILL included); if it has
    // already gone, there is no one to report to.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) _exit(125);
    ::dup2(null_in, 0);
    ::dup2(null_out, 1);
    ::dup2(err_fd, 2);
    if (::chdir(directory.c_str()) != 0) _exit(126);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal : handled_signals) ::sigaction(signal, &action, nullptr);
    ::sigprocmask(SIG_SETMASK, &original_mask(), nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    const char message[] = "ulvane-yelb-compare: cannot start the benchmark\n";
    ssize_t ignored = ::write(2, message, sizeof message - 1);
    (void)ignored;
    _exit(127);
  }
  ::close(null_in);
  ::close(null_out);
  if (pid < 0) {
    outcome.problem = std::string("cannot start it: ") + std::strerror(errno);
    return outcome;
  }
  child_err.start();
  outcome.started = true;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      outcome.wait_status = status;
      break;
    }
    if (int signal = interruption()) {
      outcome.interrupted_by = signal;
      outcome.wait_status = stop_child(pid);
      break;
    }
    if (take_alarm() && tick) tick();
    wait_for_signal();
  }
  outcome.stderr_tail = child_err.finish();
  return outcome;
}

std::string describe_status(int wait_status) {
  if (WIFEXITED(wait_status)) {
    return results::concat({"exit status ", std::to_string(WEXITSTATUS(wait_status))});
  }
  if (WIFSIGNALED(wait_status)) {
    int signal = WTERMSIG(wait_status);
    const char* name = ::strsignal(signal);
    return results::concat({"killed by signal ", std::to_string(signal), name ? " (" : "",
                            name ? name : "", name ? ")" : ""});
  }
  return results::concat({"ended with wait status ", std::to_string(wait_status)});
}

std::string tail_lines(const std::string& text, std::size_t max_lines) {
  std::vector<std::string_view> lines = results::split_at(text, '\n');
  std::size_t first = lines.size() > max_lines ? lines.size() - max_lines : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); i++) {
    out += results::concat({"    ", results::printable(lines[i]), "\n"});
  }
  return out;
}

}  // namespace compare
