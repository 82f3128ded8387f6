// Reads small files under /proc and /sys, each with a size bound, and
// keeps only what it understood.
#include "comparing/environment_probe.hpp"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "results/reading/words.hpp"

namespace compare {

namespace {

// At most limit bytes of a file; empty when it cannot be read.
std::string read_small(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  // Reads to the end without asking for the size first, since files under /proc report a size of
  // 0. The last read can overshoot limit by nearly a whole buffer, which the resize below cuts
  // off.
  while (text.size() < limit) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return std::string(text);
}

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i++) {
    // Needs three characters after the backslash. "\040" gives 4 * 8 + 0 = 32, a space; "\777"
    // would be 511, beyond a byte, so its backslash is copied as it stands and the digits follow
    // as ordinary text.
    if (text[i] == '\\' && i + 3 < text.size()) {
      int value = 0;
      bool octal = true;
      for (std::size_t k = 1; k <= 3; k++) {
        char c = text[i + k];
        if (c < '0' || c > '7') octal = false;
        value = value * 8 + (c - '0');
      }
      if (octal && value < 256) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool holds(const std::string& mount_point, const std::string& path) {
  if (mount_point == "/") return true;
  // The slash check keeps "/data" from holding "/database". The index is in range, because a path
  // that starts with the mount point without equalling it is longer.
  return path == mount_point || (path.starts_with(mount_point) && path[mount_point.size()] == '/');
}

constexpr std::size_t max_mountinfo_bytes = 8u << 20;

}  // namespace

MountEntry mount_of(std::string_view mountinfo, const std::string& path) {
  MountEntry best;
  std::size_t best_length = 0;
  bool found = false;
  for (std::string_view line : results::split_at(mountinfo, '\n')) {
    std::vector<std::string_view> fields = results::split_words(line);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") dash++;
    // The optional fields vary in number, so type and source are found from the dash: in "36 35
    // 98:0 / /mnt rw - ext4 /dev/sda1 rw" it is field 6, the type 7 and the source 8. A line
    // without a dash leaves dash at fields.size() and is skipped.
    if (fields.size() < 6 || dash + 2 >= fields.size()) continue;
    std::string mount_point = unescaped(fields[4]);
    if (!holds(mount_point, path)) continue;
    // Strictly shorter, so that an equal mount point later in the text replaces the earlier one.
    if (found && mount_point.size() < best_length) continue;
    found = true;
    best_length = mount_point.size();
    best = MountEntry{mount_point, unescaped(fields[dash + 1]), unescaped(fields[dash + 2]),
                      std::string(fields[5])};
  }
  return best;
}

void describe_device(dev_t dev, const std::string& sys_root, results::Environment& environment) {
  if (::major(dev) == 0) return;  // no block device: tmpfs, overlay, NFS...
  std::string link =
      sys_root + "/dev/block/" + std::to_string(::major(dev)) + ":" + std::to_string(::minor(dev));
  // Resolved first because the entry is a symbolic link: cutting the last component off the link's
  // own path would give /sys/dev/block, not the disk. realpath allocates the result, hence the
  // free.
  char* real = ::realpath(link.c_str(), nullptr);
  if (real == nullptr) return;
  std::string device = real;
  std::free(real);
  // A partition's directory sits inside its disk's.
  if (::access((device + "/partition").c_str(), F_OK) == 0) {
    // The model and queue entries belong to the disk, so ".../sda/sda1" becomes ".../sda".
    device = device.substr(0, device.rfind('/'));
  }
  environment.device_model = trimmed(read_small(device + "/device/model", 256));
  std::string rotational = trimmed(read_small(device + "/queue/rotational", 16));
  // Any other text, including the empty string from an unreadable file, leaves the flag as it was.
  if (rotational == "0" || rotational == "1") environment.rotational = rotational == "1";
}

results::Environment probe_environment(const std::string& path, dev_t dev,
                                       std::uint64_t free_bytes) {
  results::Environment e;
  e.directory = path;
  // Mount points are absolute and compared as text, so path has to be absolute too; if none
  // matches, the four mount fields stay empty.
  MountEntry mount = mount_of(read_small("/proc/self/mountinfo", max_mountinfo_bytes), path);
  e.filesystem = mount.filesystem;
  e.mount_source = mount.source;
  e.mount_options = mount.options;
  e.mount_point = mount.mount_point;
  describe_device(dev, "/sys", e);
  e.free_bytes = free_bytes;
  struct utsname names {};
  if (::uname(&names) == 0) e.kernel = names.release;
  std::string cpuinfo = read_small("/proc/cpuinfo", 1u << 20);
  for (std::string_view line : results::split_at(cpuinfo, '\n')) {
    if (line.starts_with("model name")) {
      std::size_t colon = line.find(':');
      if (colon != std::string_view::npos) e.cpu_model = trimmed(line.substr(colon + 1));
      break;
    }
  }
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it cannot tell, which the cast would turn into an enormous count.
  if (processors > 0) e.cpus = static_cast<std::uint64_t>(processors);
  long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    // Both factors are widened before multiplying, so the product is not limited to the range of
    // long: 4194304 pages of 4096 bytes make 17179869184.
    e.memory_bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
  return e;
}

}  // namespace compare
