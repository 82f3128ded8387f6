// Start-up checks of the working directory and the standard descriptors.
#include "common/safety.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_names.hpp"

namespace {
// The descriptor that holds the lock on the working directory, kept open
// until the process ends; -1 while no lock is held.
int directory_lock = -1;
}  // namespace

bool open_standard_descriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, since those below it are open.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    if (opened >= 0) close(opened);
    return false;
  }
  return true;
}

int lock_directory(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;  // not even readable: nothing to lock, as without locks
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  const bool held_elsewhere = errno == EWOULDBLOCK;
  close(fd);
  return held_elsewhere ? lock_busy : -1;
}

bool lock_working_directory() {
  const int fd = lock_directory(".");
  if (fd >= 0) directory_lock = fd;
  return fd != lock_busy;
}

const char* obstacle_at(const char* name) {
  struct stat st;
  if (lstat(name, &st) != 0) return nullptr;  // nothing there (or not even reachable)
  switch (st.st_mode & S_IFMT) {
    case S_IFREG:
      return st.st_nlink > 1 ? "a regular file with other names (a hard link)" : nullptr;
    case S_IFLNK:
      return "a symbolic link";
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFSOCK:
      return "a socket";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    default:
      return "not a regular file";
  }
}

std::optional<NameInTheWay> name_in_the_way(const std::string& name) {
  if (const char* what = obstacle_at(name.c_str())) return NameInTheWay{name, what};
  return std::nullopt;
}

std::optional<NameInTheWay> find_name_in_the_way(const char* results_name,
                                                 std::int32_t thread_count) {
  for (const char* name : {results_name, scratch_name, copy_name})
    if (auto found = name_in_the_way(name)) return found;
  char name[64];
  for (std::int32_t n = 0; n < thread_count; n++) {
    std::snprintf(name, sizeof name, "%s%d%s", thread_stem, n, thread_extension);
    if (auto found = name_in_the_way(name)) return found;
    std::snprintf(name, sizeof name, "%s%d", thread_stem, n);
    if (auto found = name_in_the_way(name)) return found;
  }
  return std::nullopt;
}
