// Writing to a terminal that may not take the bytes: one stopped with
// Ctrl-S, or whose reader has stopped reading and whose buffer is full.
// The status line never waits on such a terminal. It writes through a
// descriptor of its own, opened anew and non-blocking, so that the flag is
// never set on the open file description the run's standard streams (and
// the shell's) share; what the terminal does not take at once is owed and
// paid before anything else is written.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Bytes a terminal has not yet taken, oldest first. Plain data, so that it
// can live in a page two processes share.
struct owed_bytes {
  std::size_t size = 0;
  char bytes[1024];
};

// A new open file description of the terminal on fd, write-only and
// non-blocking, never made the controlling terminal; -1 when fd is not a
// terminal or it cannot be opened again (no /proc).
int open_terminal_again(int fd);

// The same for descriptor fd of another process (through /proc/PID/fd/FD,
// which needs the right to look into that process); -1 when that is no
// terminal or cannot be opened.
int open_terminal_of(pid_t process, int fd);

// Whether descriptors a and b are on the same terminal.
bool same_terminal(int a, int b);

// Writes what is owed to fd, as far as fd takes it without waiting (on a
// blocking descriptor: all of it); true once nothing is owed. A terminal
// that is gone (an error other than EAGAIN) is owed nothing more.
bool pay(owed_bytes& owed, int fd);

// Adds size bytes of data to what is owed, as far as there is room, and
// pays.
void send(owed_bytes& owed, int fd, const char* data, std::size_t size);
