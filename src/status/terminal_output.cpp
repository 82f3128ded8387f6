// Non-blocking writes to a terminal, with what it did not take kept owed.
#include "status/terminal_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Opening a descriptor's /proc link opens the terminal device again: a
// description of its own, whose flags the run's descriptors do not see.
// -1 unless what it opens is a terminal; nothing but a character device
// is opened at all.
int open_terminal_link(const char* link) {
  struct stat target {};
  if (::stat(link, &target) != 0 || !S_ISCHR(target.st_mode)) return -1;
  const int again = ::open(link, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (again < 0) return -1;
  struct stat st {};
  if (::fstat(again, &st) != 0 || !S_ISCHR(st.st_mode) || ::isatty(again) != 1) {
    ::close(again);
    return -1;
  }
  return again;
}
}  // namespace

int open_terminal_again(int fd) {
  if (::isatty(fd) != 1) return -1;
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const int again = open_terminal_link(link);
  if (again < 0) return -1;
  if (!same_terminal(fd, again)) {
    ::close(again);
    return -1;
  }
  return again;
}

int open_terminal_of(pid_t process, int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%ld/fd/%d", static_cast<long>(process), fd);
  return open_terminal_link(link);
}

bool same_terminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) return false;
  return S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev &&
         ::isatty(a) == 1;
}

bool pay(owed_bytes& owed, int fd) {
  std::size_t paid = 0;
  while (paid < owed.size) {
    const ssize_t n = ::write(fd, owed.bytes + paid, owed.size - paid);
    if (n > 0) {
      paid += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      paid = owed.size;  // a terminal that is gone: nothing more to show
    }
  }
  std::memmove(owed.bytes, owed.bytes + paid, owed.size - paid);
  owed.size -= paid;
  return owed.size == 0;
}

void send(owed_bytes& owed, int fd, const char* data, std::size_t size) {
  const std::size_t room = sizeof owed.bytes - owed.size;
  const std::size_t taken = std::min(size, room);
  std::memcpy(owed.bytes + owed.size, data, taken);
  owed.size += taken;
  pay(owed, fd);
}
