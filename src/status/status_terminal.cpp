// Finding the terminal standard error reaches, directly or through the
// launcher that reads it, from what /proc tells of the two processes.
#include "status/status_terminal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "status/terminal_output.hpp"

namespace {

constexpr int status_fd = 2;

// The open flags of descriptor fd of process, from its fdinfo; nothing
// when they cannot be read.
std::optional<unsigned long> descriptor_flags(pid_t process, const char* fd) {
  const std::string path = "/proc/" + std::to_string(process) + "/fdinfo/" + fd;
  std::FILE* info = std::fopen(path.c_str(), "re");
  if (info == nullptr) return std::nullopt;
  std::optional<unsigned long> found;
  char line[128];
  while (!found && std::fgets(line, sizeof line, info) != nullptr) {
    unsigned long flags = 0;
    if (std::sscanf(line, "flags: %lo", &flags) == 1) found = flags;
  }
  std::fclose(info);
  return found;
}

// Whether process holds the pipe `pipe` open for reading.
bool reads_pipe(pid_t process, const struct stat& pipe) {
  const std::string dir = "/proc/" + std::to_string(process) + "/fd";
  DIR* fds = ::opendir(dir.c_str());
  if (fds == nullptr) return false;
  bool reads = false;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    struct stat held {};
    if (::stat((dir + "/" + entry->d_name).c_str(), &held) != 0) continue;
    if (held.st_dev != pipe.st_dev || held.st_ino != pipe.st_ino) continue;
    const auto flags = descriptor_flags(process, entry->d_name);
    if (flags && (*flags & O_ACCMODE) == O_RDONLY) {
      reads = true;
      break;
    }
  }
  ::closedir(fds);
  return reads;
}

// Whether the terminal on process's standard error can be opened.
bool terminal_opens(const status_terminal& where) {
  const int fd = open_status_terminal(where);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::optional<status_terminal> terminal_on_standard_error() {
  if (::isatty(status_fd) != 1) return std::nullopt;
  return status_terminal{::getpid()};
}

std::optional<status_terminal> terminal_standard_error_reaches() {
  if (auto own = terminal_on_standard_error()) return own;
  struct stat pipe {};
  if (::fstat(status_fd, &pipe) != 0 || !S_ISFIFO(pipe.st_mode)) return std::nullopt;
  const pid_t parent = ::getppid();
  if (parent <= 1 || !reads_pipe(parent, pipe)) return std::nullopt;
  const status_terminal launcher{parent};
  if (!terminal_opens(launcher)) return std::nullopt;
  return launcher;
}

int open_status_terminal(const status_terminal& where) {
  if (where.process == ::getpid()) return open_terminal_again(status_fd);
  return open_terminal_of(where.process, status_fd);
}
