// Where the status line is drawn: on standard error when that is a
// terminal; when it is a pipe, on the terminal of the parent that reads
// the pipe (a launcher forwarding it, as mpirun does), and nowhere else.
// Each case starts a child with its standard error set up while this
// process's own standard error is a terminal or not; the child tells what
// it found through its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../common/files.hpp"
#include "../common/raw_terminal.hpp"
#include "status/status_terminal.hpp"

namespace {

enum class Stream { terminal, pipe_parent_reads, pipe_parent_writes, dev_null, file };
enum Found { nothing = 0, own = 1, parent = 2, elsewhere = 3, broken = 4 };

const char* name(Stream s) {
  switch (s) {
    case Stream::terminal:
      return "terminal";
    case Stream::pipe_parent_reads:
      return "pipe the parent reads";
    case Stream::pipe_parent_writes:
      return "pipe the parent only writes";
    case Stream::dev_null:
      return "/dev/null";
    case Stream::file:
      return "file";
  }
  return "?";
}

// This process's standard error on fd until destroyed.
struct StandardErrorOn {
  explicit StandardErrorOn(int fd) : saved(dup(2)) { dup2(fd, 2); }
  ~StandardErrorOn() {
    dup2(saved, 2);
    close(saved);
  }
  int saved;
};

// Everything the master end has to read now.
std::string drain(int master) {
  std::string text;
  char chunk[256];
  for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  return text;
}

TEST(StatusTerminal, TheLaunchersTerminalOnlyWhenItReadsThePipe) {
  const std::optional<test_support::RawTerminal> pty = test_support::open_raw_terminal();
  if (!pty) GTEST_SKIP() << "no pseudo-terminal here";
  const int master = pty->master;
  const int terminal = pty->terminal;
  test_support::TempDir dir("ulvane-yelb-status-terminal");
  const std::string file = (dir.path() / "err").string();

  const struct {
    Stream child;
    Stream parent;
    Found found;
  } cases[] = {
      {Stream::terminal, Stream::dev_null, own},
      {Stream::terminal, Stream::terminal, own},
      {Stream::pipe_parent_reads, Stream::terminal, parent},
      {Stream::pipe_parent_reads, Stream::dev_null, nothing},
      {Stream::pipe_parent_reads, Stream::file, nothing},
      {Stream::pipe_parent_writes, Stream::terminal, nothing},
      {Stream::dev_null, Stream::terminal, nothing},
      {Stream::file, Stream::terminal, nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("child's standard error: ") + name(c.child) +
                 ", parent's: " + name(c.parent));
    const int null = open("/dev/null", O_WRONLY);
    const int plain = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(null, 0);
    ASSERT_GE(plain, 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    if (c.child == Stream::pipe_parent_writes) {
      close(ends[0]);
      ends[0] = -1;
    }
    const int child_err = c.child == Stream::terminal   ? terminal
                          : c.child == Stream::dev_null ? null
                          : c.child == Stream::file     ? plain
                                                        : ends[1];
    const int parent_err = c.parent == Stream::terminal ? terminal
                           : c.parent == Stream::file   ? plain
                                                        : null;
    drain(master);
    int status = 0;
    {
      // Until the child has looked.
      const StandardErrorOn parent_on(parent_err);
      const pid_t child = fork();
      if (child == 0) {
        dup2(child_err, 2);
        if (ends[0] >= 0) close(ends[0]);
        const auto where = terminal_standard_error_reaches();
        Found found = nothing;
        if (where) {
          found = where->process == getpid()    ? own
                  : where->process == getppid() ? parent
                                                : elsewhere;
          // The line's own description of what was found takes bytes.
          const int line = open_status_terminal(*where);
          if (line < 0 || write(line, "drawn", 5) != 5) found = broken;
        }
        _exit(found);
      }
      ASSERT_GT(child, 0);
      ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.found);
    EXPECT_EQ(drain(master), c.found == nothing ? "" : "drawn");
    for (const int fd : {null, plain, ends[0], ends[1]})
      if (fd >= 0) close(fd);
  }
  close(terminal);
  close(master);
}

}  // namespace
