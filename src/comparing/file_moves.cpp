// link/unlink, copy/unlink and nftw, each failure named by errno.
#include "comparing/file_moves.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace compare {

namespace {

// Reads errno as it stands, so call it before anything else that may change it, such as a close.
std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A single write may take only part of the data, so this advances past what was taken until
// nothing is left.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Makes the file's data and its name in its directory durable.
std::string sync_new_name(int fd, const std::string& path) {
  // The file goes first, then the directory: syncing a file does not by itself make its new
  // directory entry durable. For the folder, "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
  if (::fsync(fd) != 0) return reason("cannot sync the copy");
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return reason("cannot open its folder to sync it");
  int synced = ::fsync(dir);
  ::close(dir);
  return synced == 0 ? "" : reason("cannot sync its folder");
}

std::string copy_then_remove(const std::string& from, const std::string& to) {
  // O_NONBLOCK keeps the open from waiting on a FIFO, and the fstat below judges the very file
  // that was opened, whatever the name refers to by then.
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return reason("cannot open it");
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return "not a regular file";
  }
  // O_EXCL refuses an existing file, so the unlink on failure further down is reached only when
  // this call created the copy.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    std::string why = reason("cannot create the copy");
    ::close(in);
    return why;
  }
  char buffer[65536];
  std::string problem;
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = reason("cannot read it");
      break;
    }
    if (got == 0) break;
    if (!write_all(out, buffer, static_cast<std::size_t>(got))) {
      problem = reason("cannot write the copy");
      break;
    }
  }
  if (problem.empty()) problem = sync_new_name(out, to);
  ::close(in);
  // Close can be the first to report a failed write, so it is checked before the original is
  // removed; an earlier problem keeps its own message.
  if (::close(out) != 0 && problem.empty()) problem = reason("cannot write the copy");
  if (!problem.empty()) {
    ::unlink(to.c_str());
    return problem;
  }
  if (::unlink(from.c_str()) != 0) return reason("copied, but cannot remove the original");
  return "";
}

// A nonzero return stops nftw, which hands the value back; remove_tree puts it into errno for the
// message. FTW_DP marks a directory whose contents have already been visited, so rmdir can expect
// it to be empty.
int remove_entry(const char* path, const struct stat*, int type, struct FTW*) {
  int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
  return result == 0 ? 0 : errno;
}

}  // namespace

std::string move_file(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return reason("cannot find it");
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // link() never replaces an existing name, as rename() would.
  if (::link(from.c_str(), to.c_str()) == 0) {
    int fd = ::open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    std::string problem = fd < 0 ? reason("cannot open the new name") : sync_new_name(fd, to);
    if (fd >= 0) ::close(fd);
    // The original name still stands here, so dropping the new one puts things back as they were.
    if (!problem.empty()) {
      ::unlink(to.c_str());
      return problem;
    }
    if (::unlink(from.c_str()) != 0) return reason("moved, but cannot remove the original");
    return "";
  }
  if (errno == EEXIST) return "a file of that name is already there";
  // These three mean that a hard link is not possible here (another file system, links not
  // permitted, too many links), though a copy may still work. Other errors end the move.
  if (errno != EXDEV && errno != EPERM && errno != EMLINK) return reason("cannot move it");
  return copy_then_remove(from, to);
}

std::string remove_tree(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : reason("cannot find it");
  // Depth first, so contents go before their directory; symbolic links are removed and not
  // followed, and other file systems mounted below are not entered.
  int result = ::nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  if (result == 0) return "";
  if (result > 0) errno = result;
  return reason("cannot remove it");
}

std::string make_directories(const std::string& path) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b" when no further slash is
  // found. EEXIST is accepted even for a non-directory, which the lstat below catches at the last
  // component.
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string prefix = path.substr(0, at);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      return reason("cannot create it");
    }
    if (at == std::string::npos) break;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "not a directory";
  return "";
}

std::string write_regular_file(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return reason("cannot create it");
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return "not a regular file";
  }
  std::string problem;
  // Truncated only now, not by O_TRUNC at the open, so that nothing is emptied before it is known
  // to be a regular file.
  if (::ftruncate(fd, 0) != 0 || !write_all(fd, text.data(), text.size())) {
    problem = reason("cannot write it");
  }
  if (::close(fd) != 0 && problem.empty()) problem = reason("cannot write it");
  return problem;
}

std::string first_line(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string text(limit, '\0');
  ssize_t got = ::read(fd, text.data(), limit);
  ::close(fd);
  // A failed read gives an empty string, and a line longer than limit is cut there. Stopping at
  // either character turns "abc\r\n" into "abc".
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace compare
