// Reads a file with a size bound: O_NONBLOCK so that opening a FIFO does
// not wait for a writer (it changes nothing for a regular file), fstat to
// refuse anything but a regular file, and reads that stop past the bound.
#include "results/reading/bounded_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace results {

namespace {

BoundedFile failed(BoundedFile::Failure failure, int error = 0) {
  BoundedFile file;
  file.failure = failure;
  file.error = error;
  return file;
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

BoundedFile read_bounded_file(const std::string& path, std::size_t max_bytes, Links links) {
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
  const Descriptor file{::open(path.c_str(), flags)};
  if (file.fd < 0) return failed(BoundedFile::Failure::open, errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return failed(BoundedFile::Failure::status, errno);
  if (S_ISDIR(info.st_mode)) return failed(BoundedFile::Failure::directory);
  if (!S_ISREG(info.st_mode)) return failed(BoundedFile::Failure::not_regular);
  // Already too large: no need to read the bound's worth first. A file that
  // grows while it is read is still caught below.
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    return failed(BoundedFile::Failure::too_large);
  }
  BoundedFile result;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(BoundedFile::Failure::read, errno);
    if (got == 0) break;
    result.text.append(buffer, static_cast<std::size_t>(got));
    if (result.text.size() > max_bytes) return failed(BoundedFile::Failure::too_large);
  }
  return result;
}

}  // namespace results
