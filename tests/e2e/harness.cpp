// Process control and file inspection for the end-to-end tests.
#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace e2e {

fs::path binary() { return ULVANE_YELB_BINARY; }

namespace {

std::vector<std::string> environment(const RunOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** entry = environ; *entry != nullptr; entry++) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string::npos) vars[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : options.env) vars[name] = value;
  if (options.preload) {
    // A sanitized binary wants its runtime first among the loaded
    // libraries; the shim only forwards calls, so the order is harmless.
    std::string& asan = vars["ASAN_OPTIONS"];
    asan += asan.empty() ? "verify_asan_link_order=0" : ":verify_asan_link_order=0";
    const auto existing = vars.find("LD_PRELOAD");
    vars["LD_PRELOAD"] = existing == vars.end() || existing->second.empty()
                             ? *options.preload
                             : existing->second + ":" + *options.preload;
  }
  std::vector<std::string> list;
  for (const auto& [name, value] : vars) list.push_back(name + "=" + value);
  return list;
}

// argv for the child: the program with its arguments, or a shell that
// mounts a tmpfs in a new mount namespace, runs the program with them there
// and saves what it left.
std::vector<std::string> command(const fs::path& dir, const RunOptions& options,
                                 const fs::path& saved) {
  const std::string program = options.program.value_or(binary()).string();
  std::vector<std::string> words;
  if (!options.tmpfs_options) {
    words = {program};
  } else {
    const std::string script =
        "mount -t tmpfs -o \"$1\" ulvane-yelb-test \"$2\" || exit 97; cd \"$2\" || exit 98; "
        "program=$3; saved=$4; shift 4; \"$program\" \"$@\"; status=$?; cp -a . \"$saved\"/ ; "
        "exit $status";
    words = {"unshare", "-m", "--propagation",        "private",    "sh",    "-c",
             script,    "sh", *options.tmpfs_options, dir.string(), program, saved.string()};
  }
  words.insert(words.end(), options.args.begin(), options.args.end());
  return words;
}

// A new pseudo-terminal: the master, and the terminal end opened too (not
// as this process's controlling terminal). Throws when none can be had.
struct PseudoTerminal {
  int master = -1, terminal = -1;
};

PseudoTerminal open_pseudo_terminal(unsigned short columns) {
  PseudoTerminal pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0)
    throw std::runtime_error("no pseudo-terminal");
  // ptsname_r: ptsname's buffer is shared by every thread, and the tests
  // open terminals from several threads at once; another thread's name
  // would give this run the other's terminal.
  char name[128];
  if (ptsname_r(pty.master, name, sizeof name) != 0)
    throw std::runtime_error("no pseudo-terminal name");
  pty.terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.terminal < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ioctl(pty.master, TIOCSWINSZ, &size);
  return pty;
}

// Makes the terminal end take no more output: its buffer filled through a
// non-blocking description of its own (so the program's stays blocking),
// or its output stopped. Returns a descriptor of the terminal end that
// release_terminal needs, or -1.
int hold_terminal(const PseudoTerminal& pty, TerminalReader reader) {
  if (reader == TerminalReader::reads) return -1;
  char name[128];
  if (ptsname_r(pty.master, name, sizeof name) != 0)
    throw std::runtime_error("no pseudo-terminal name");
  const int held = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (held < 0) throw std::runtime_error("cannot open the pseudo-terminal again");
  if (reader == TerminalReader::output_stopped) {
    if (tcflow(held, TCOOFF) != 0) throw std::runtime_error("cannot stop the terminal's output");
    return held;
  }
  const std::string filler(4096, '.');
  for (;;) {
    const ssize_t n = write(held, filler.data(), filler.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  if (errno != EAGAIN) throw std::runtime_error("cannot fill the pseudo-terminal");
  return held;
}

// Waits, holding the terminal, until release_when says so, the program
// has ended or the time is up; then lets the terminal go on.
void release_terminal(const RunOptions& options, int held, pid_t child, int& status, bool& reaped,
                      RunResult& result) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.hold_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (options.release_when && options.release_when()) {
      result.released = true;
      break;
    }
    if (waitpid(child, &status, WNOHANG) == child) {
      reaped = true;
      break;
    }
    usleep(100000);
  }
  if (options.terminal_reader == TerminalReader::output_stopped) tcflow(held, TCOON);
  close(held);
}

// Everything the terminal end receives, until the last process holding it
// has closed it, or until the program has ended and nothing more is
// waiting: on a loaded machine a read of the terminal end was seen to go
// on waiting after every process had closed the other end.
std::string read_until_closed(int master, pid_t child, int& status, bool& reaped) {
  std::string text;
  char chunk[4096];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    // Once the program has ended, what it wrote last may still be on its
    // way through the terminal's buffers: half a second without a byte
    // ends the reading.
    const int polled = poll(&ready, 1, reaped ? 500 : 200);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      if (reaped) return text;
      if (waitpid(child, &status, WNOHANG) == child) {
        reaped = true;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
      }
      continue;
    }
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      return text;  // EIO once no process holds the terminal end
    }
  }
}

}  // namespace

RunResult run(const fs::path& dir, const RunOptions& options) {
  RunResult result;
  result.dir = dir;
  TempDir capture("ulvane-yelb-e2e-output");
  const fs::path out_path = capture.path() / "stdout";
  const fs::path err_path = capture.path() / "stderr";
  if (options.tmpfs_options) {
    result.saved = std::make_shared<TempDir>("ulvane-yelb-e2e-saved");
    result.dir = result.saved->path();
  }

  const std::vector<std::string> args =
      command(dir, options, result.saved ? result.saved->path() : fs::path());
  const std::vector<std::string> env = environment(options);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  PseudoTerminal pty;
  int held = -1;
  if (options.terminal != Terminal::none) {
    pty = open_pseudo_terminal(options.terminal_columns);
    held = hold_terminal(pty, options.terminal_reader);
  }

  result.started = std::time(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = options.console ? open(options.console->c_str(), O_WRONLY)
                                    : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(options.merge_error ? out : err, 2);
    if (pty.terminal >= 0) {
      // A session of its own, with the pseudo-terminal as its terminal.
      setsid();
      ioctl(pty.terminal, TIOCSCTTY, 0);
      dup2(pty.terminal, 2);
      if (options.terminal == Terminal::both) dup2(pty.terminal, 1);
    }
    if (chdir(dir.c_str()) != 0) _exit(121);
    if (options.remove_cwd_first && rmdir(dir.c_str()) != 0) _exit(122);
    if (options.close_descriptor >= 0) close(options.close_descriptor);
    if (options.timeout_seconds > 0) alarm(options.timeout_seconds);  // survives exec
    if (options.file_size_limit) {
      const struct rlimit limit = {*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(123);
  }
  int status = 0;
  bool reaped = false;
  if (pty.terminal >= 0) {
    close(pty.terminal);
    if (held >= 0) release_terminal(options, held, child, status, reaped, result);
    result.terminal = read_until_closed(pty.master, child, status, reaped);
    close(pty.master);
  }
  while (!reaped && waitpid(child, &status, 0) < 0) {
  }
  result.finished = std::time(nullptr);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!options.console) result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

bool can_mount_tmpfs() {
  static const bool available = [] {
    TempDir dir;
    const std::string probe = "unshare -m --propagation private sh -c 'mount -t tmpfs -o ro x \"" +
                              dir.path().string() + "\"' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
  }();
  return available;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type begin = 0;
  while (begin < text.size()) {
    const auto end = text.find('\n', begin);
    if (end == std::string::npos) {
      lines.push_back(text.substr(begin));
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

std::vector<std::string> file_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<fs::path> results_file(const fs::path& dir) {
  std::optional<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("results_ulvane_yelb_mac", 0) != 0) continue;
    if (found) return std::nullopt;
    found = entry.path();
  }
  return found;
}

}  // namespace e2e
