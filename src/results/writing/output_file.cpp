// Opens an output with O_NOFOLLOW (a symbolic link at the name fails) and
// O_NONBLOCK (a FIFO without a reader fails at once instead of waiting),
// checks with fstat that it is a regular file before emptying it, and
// writes through a small buffer on the descriptor, so that an export's
// memory does not grow with its size.
#include "results/writing/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "results/model/printable.hpp"

namespace results {

namespace {

// A stream buffer that writes to a descriptor and keeps the first error.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  // Writes what the buffer holds; false once a write has failed.
  bool drain() {
    const char* data = pbase();
    std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    while (size > 0 && error_ == 0) {
      const ssize_t wrote = ::write(fd_, data, size);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        error_ = wrote < 0 ? errno : EIO;
        break;
      }
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  char buffer_[65536];
};

// Why nothing could be opened for writing at name, after open failed with
// error: what lies there when it is not a file, else the system's reason.
std::string open_failure(const std::string& name, int error) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return "a symbolic link, not followed";
    if (S_ISDIR(info.st_mode)) return "a directory";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
  }
  return std::strerror(error);
}

// The file at name, opened for writing and emptied, or -1 with the reason.
int open_output(const std::string& name, std::string& reason) {
  const int fd = ::open(name.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = open_failure(name, errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
  } else if (::ftruncate(fd, 0) != 0) {
    reason = std::strerror(errno);
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

void tell(std::ostream& err, std::string_view program, const std::string& name,
          const std::string& reason) {
  err << program << ": cannot write " << printable(name) << ": " << reason << '\n';
}

}  // namespace

bool write_output(const std::string& name, std::ostream& err, std::string_view program,
                  const std::function<void(std::ostream&)>& write) {
  if (name.empty()) {
    write(std::cout);
    std::cout.flush();
    if (std::cout) return true;
    err << program << ": cannot write to standard output\n";
    return false;
  }
  std::string reason;
  const int fd = open_output(name, reason);
  if (fd < 0) {
    tell(err, program, name, reason);
    return false;
  }
  DescriptorBuffer buffer(fd);
  std::ostream out(&buffer);
  write(out);
  out.flush();
  int error = buffer.error();
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && out) return true;
  tell(err, program, name, error != 0 ? std::strerror(error) : "the output failed");
  return false;
}

}  // namespace results
