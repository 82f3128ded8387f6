// A child's standard error, kept bounded: a pipe drained by a thread of its
// own into the last few KiB, so that whatever the child writes, memory
// stays small and the child never waits on us, even while this process is
// itself held up writing to a stopped terminal.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace compare {

class ChildStderr {
 public:
  static constexpr std::size_t kept_bytes = 4096;

  ChildStderr() = default;
  ~ChildStderr();
  ChildStderr(const ChildStderr&) = delete;
  ChildStderr& operator=(const ChildStderr&) = delete;

  // Makes the pipe; empty on success, else why not.
  std::string open();
  // The end the child's descriptor 2 is made from (close-on-exec).
  int write_end() const { return write_fd_; }
  // In the parent once the child is forked: closes the write end and
  // starts draining.
  void start();
  // Once the child has ended: takes what is still in the pipe without
  // waiting for a descendant that may hold it open, stops draining and
  // returns the last kept_bytes written.
  std::string finish();

 private:
  void drain();
  void close_all();

  int read_fd_ = -1, write_fd_ = -1;
  int stop_read_ = -1, stop_write_ = -1;  // wakes the drain thread to end it
  std::thread thread_;
  std::mutex mutex_;
  std::string tail_;
};

}  // namespace compare
