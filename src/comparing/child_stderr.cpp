// poll on the pipe and a stop pipe; the tail is trimmed as it grows, so
// it never holds more than twice kept_bytes.
#include "comparing/child_stderr.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace compare {

ChildStderr::~ChildStderr() {
  if (thread_.joinable()) finish();
  close_all();
}

std::string ChildStderr::open() {
  int data[2], stop[2];
  if (::pipe2(data, O_CLOEXEC) != 0) return std::strerror(errno);
  if (::pipe2(stop, O_CLOEXEC) != 0) {
    std::string why = std::strerror(errno);
    ::close(data[0]);
    ::close(data[1]);
    return why;
  }
  read_fd_ = data[0];
  write_fd_ = data[1];
  stop_read_ = stop[0];
  stop_write_ = stop[1];
  // Only this process reads the pipe: non-blocking on our end alone.
  ::fcntl(read_fd_, F_SETFL, ::fcntl(read_fd_, F_GETFL) | O_NONBLOCK);
  return "";
}

void ChildStderr::start() {
  if (write_fd_ >= 0) ::close(write_fd_);
  write_fd_ = -1;
  // The thread inherits the signal mask: every handled signal is blocked
  // in the main thread, so none is delivered here.
  thread_ = std::thread([this] { drain(); });
}

void ChildStderr::drain() {
  char buffer[16384];
  for (;;) {
    pollfd waits[2] = {{read_fd_, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bool stopping = (waits[1].revents & POLLIN) != 0;
    // Everything readable now, then end if asked; once asked, a bounded
    // number of reads, as a descendant may go on writing.
    for (int reads = 0; !stopping || reads < 16; reads++) {
      ssize_t got = ::read(read_fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got == 0) stopping = true;  // every writer has gone
        break;
      }
      std::lock_guard lock(mutex_);
      tail_.append(buffer, static_cast<std::size_t>(got));
      if (tail_.size() > 2 * kept_bytes) tail_.erase(0, tail_.size() - kept_bytes);
    }
    if (stopping) return;
  }
}

std::string ChildStderr::finish() {
  if (thread_.joinable()) {
    char stop = 1;
    ssize_t ignored = ::write(stop_write_, &stop, 1);
    (void)ignored;
    thread_.join();
  }
  close_all();
  std::lock_guard lock(mutex_);
  if (tail_.size() > kept_bytes) tail_.erase(0, tail_.size() - kept_bytes);
  return tail_;
}

void ChildStderr::close_all() {
  for (int* fd : {&read_fd_, &write_fd_, &stop_read_, &stop_write_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace compare
