// Locks the measured directories and tells who holds one that is busy.
#include "comparing/directory_locks.hpp"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "common/safety.hpp"
#include "comparing/leftovers.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"

namespace compare {

DirectoryLocks::~DirectoryLocks() {
  for (int fd : held_) ::close(fd);
}

std::string busy_reason(const std::string& path) {
  std::string reason = "another run is using this directory";
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return reason;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> owner = work_directory_owner(entry->d_name);
    // Signal 0 delivers nothing and only asks whether the process exists. EPERM means it does but
    // belongs to someone else; any other error leaves the subdirectory unattributed, as one
    // outliving its process would be.
    if (owner && *owner != ::getpid() && (::kill(*owner, 0) == 0 || errno == EPERM)) {
      reason = results::concat(
          {"another comparison (process ", std::to_string(*owner), ") is measuring it"});
      break;
    }
  }
  ::closedir(dir);
  return reason;
}

std::string DirectoryLocks::take(const std::vector<Target>& targets) {
  for (const Target& target : targets) {
    const int fd = lock_directory(target.path.c_str());
    if (fd == lock_busy) {
      return results::concat({results::printable(target.path), ": ", busy_reason(target.path)});
    }
    // A negative result other than lock_busy adds nothing to held_ and does not refuse the target.
    // After a refusal, descriptors already taken stay open until the destructor closes them.
    if (fd >= 0) held_.push_back(fd);
  }
  return "";
}

}  // namespace compare
