// stat, access and statvfs on each directory; the output folder's place
// resolved through its nearest existing parent.
#include "comparing/preflight.hpp"
#include "results/model/concat.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "comparing/out_claim.hpp"
#include "results/model/printable.hpp"

namespace compare {

namespace {

std::string shown(const std::string& path) { return results::printable(path); }

std::string real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  // Empty can stand for failure because a resolved path has at least its "/".
  if (resolved == nullptr) return "";
  std::string out = resolved;
  std::free(resolved);
  return out;
}

std::string current_directory() {
  // With a null buffer getcwd allocates one of the size needed, which has to be freed here.
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return "";
  std::string out = cwd;
  std::free(cwd);
  return out;
}

// "/a/./b//c/../d" as "/a/b/d", without looking at the disk.
std::string normalized(const std::string& absolute) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes the size itself; the last part sets start one past it, which ends the loop.
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root is dropped, as the root is its own parent. Elsewhere it removes the
      // part before it by text alone, which is right only if that part is not a link.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

// The path with its existing part's links resolved: the nearest existing
// parent's real path, then the rest as written.
std::string resolved_place(const std::string& absolute) {
  // The path must be absolute, since the walk up relies on finding a slash. If "/data" is a link
  // to "/mnt/d" and "/data/new" does not exist, "/data/new/out" moves "/out" and then "/new" into
  // rest, and the result is "/mnt/d/new/out".
  std::string existing = absolute, rest;
  while (existing != "/") {
    std::string real = real_path(existing);
    // Normalizing also removes the double slash that arises when the existing part resolves to
    // "/".
    if (!real.empty()) return normalized(real + rest);
    std::size_t slash = existing.rfind('/');
    rest = existing.substr(slash) + rest;
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
  return normalized(rest.empty() ? "/" : rest);
}

std::string default_out_name() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // This name stands if the local time cannot be had. Two comparisons started in the same second
  // get the same name, which OutClaim then tells apart by a suffix.
  char name[64] = "ulvane-yelb-compare";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(name, sizeof name, "ulvane-yelb-compare-%Y%m%d-%H%M%S", &local);
  }
  return name;
}

// The shift rounds down, so free space is never shown as more than there is.
std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Why the chart could not be written at svg once the measuring is done, as
// far as can be told now; empty when it can, or when no chart is asked.
// A chart directly in the output folder is made with the folder.
std::string chart_problem(const std::string& svg, const std::string& cwd, const std::string& out) {
  if (svg.empty()) return "";
  if (!svg.starts_with('/') && cwd.empty()) return "cannot tell the current directory";
  // A relative chart path counts from the current directory, not from the output folder.
  const std::string absolute = svg.starts_with('/') ? svg : cwd + "/" + svg;
  struct stat info {};
  // lstat looks at the link itself, so that even a link to a regular file is refused.
  if (::lstat(absolute.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return "a symbolic link, which the chart is never written through";
    if (!S_ISREG(info.st_mode)) return "exists and is not a regular file";
    if (::access(absolute.c_str(), W_OK) != 0) {
      return results::concat({"cannot be written: ", std::strerror(errno)});
    }
    return "";
  }
  // Only a missing entry lets the check go on to the parent directory; errno is still that of the
  // lstat above.
  if (errno != ENOENT) return results::concat({"cannot be looked at: ", std::strerror(errno)});
  const std::size_t slash = absolute.rfind('/');
  const std::string parent = slash == 0 ? "/" : absolute.substr(0, slash);
  // This has to come before the stat below, because the output folder may not exist yet and its
  // absence would be told as a problem. out must already be resolved for the two to compare equal.
  if (resolved_place(parent) == out) return "";
  if (::stat(parent.c_str(), &info) != 0) {
    return results::concat(
        {"its directory ", shown(parent), ": ",
         errno == ENOENT ? std::string("no such directory") : std::string(std::strerror(errno))});
  }
  if (!S_ISDIR(info.st_mode)) return results::concat({shown(parent), " is not a directory"});
  // Creating an entry takes both write and search permission on the directory.
  if (::access(parent.c_str(), W_OK | X_OK) != 0) {
    return results::concat({"cannot be created in ", shown(parent), ": ", std::strerror(errno)});
  }
  return "";
}

}  // namespace

// Whether the directory holds anything but . and .. and a comparison's
// claim (which the claim itself reports); an unreadable one counts as not
// empty.
bool has_entries_besides_claim(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return true;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // The claim marker is passed over so that OutClaim, which creates its marker first, can still
    // find the folder empty.
    if (name != "." && name != ".." && name != claim_marker) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool is_within(const std::string& path, const std::string& directory) {
  // The root needs its own case: it ends in the slash that the test below looks for after the
  // directory.
  if (directory == "/") return true;
  // The slash keeps "/data2" from counting as inside "/data". Equality is tested first, so the
  // path is longer than the directory when the character after it is read. Both must be
  // normalized, without a trailing slash.
  return path == directory || (path.starts_with(directory) && path[directory.size()] == '/');
}

std::vector<std::string> unique_labels(const std::vector<std::string>& paths) {
  std::vector<std::string> labels;
  std::set<std::string> taken;
  for (const std::string& path : paths) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, which takes the whole path. For
    // "/" the base is empty and becomes "root".
    std::string base = path.substr(path.rfind('/') + 1);
    if (base.empty() || base == "." || base == "..") base = "root";
    std::string label = base;
    // The loop tests against every label given so far, not just equal bases: "/a/x", "/b/x-2" and
    // "/c/x" become x, x-2 and x-3.
    for (int k = 2; taken.count(label) != 0; k++) label = base + "-" + std::to_string(k);
    taken.insert(label);
    labels.push_back(label);
  }
  return labels;
}

Preflight check_before_running(const std::vector<std::string>& directories, const std::string& out,
                               std::uint64_t room_bytes, const std::string& svg) {
  Preflight result;
  // Ends the checks at the first problem. The result may then hold some targets without labels and
  // no output folder, so problem has to be looked at before anything else in it.
  auto refuse = [&](std::string problem) {
    result.problem = std::move(problem);
    return result;
  };
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const std::string& given : directories) {
    struct stat info {};
    if (::stat(given.c_str(), &info) != 0) {
      return refuse(shown(given) + ": " +
                    (errno == ENOENT ? std::string("no such directory") : std::strerror(errno)));
    }
    if (!S_ISDIR(info.st_mode)) return refuse(shown(given) + ": not a directory");
    if (::access(given.c_str(), W_OK | X_OK) != 0) {
      return refuse(shown(given) + ": not writable: the benchmark must create its files there");
    }
    for (std::size_t i = 0; i < seen.size(); i++) {
      // Device and inode together identify a directory, so the same one is found through a link or
      // another spelling too. Each pass that goes on adds one entry to seen, which keeps seen[i]
      // in step with directories[i].
      if (seen[i] == std::pair{info.st_dev, info.st_ino}) {
        return refuse(shown(given) + ": the same directory as " + shown(directories[i]) +
                      ", given twice");
      }
    }
    seen.emplace_back(info.st_dev, info.st_ino);
    struct statvfs space {};
    if (::statvfs(given.c_str(), &space) != 0) {
      return refuse(shown(given) + ": cannot tell its free space: " + std::strerror(errno));
    }
    // f_bavail counts the blocks an unprivileged user may take, in units of f_frsize. Both are
    // widened before multiplying, so that the product is formed in 64 bits.
    std::uint64_t free_bytes =
        static_cast<std::uint64_t>(space.f_bavail) * static_cast<std::uint64_t>(space.f_frsize);
    if (free_bytes < room_bytes) {
      return refuse(shown(given) + ": " + mebibytes(free_bytes) +
                    " free, but one run needs about " + mebibytes(room_bytes));
    }
    Target target;
    target.given = given;
    target.path = real_path(given);
    if (target.path.empty()) return refuse(shown(given) + ": cannot resolve its path");
    target.device = info.st_dev;
    target.free_bytes = free_bytes;
    result.targets.push_back(std::move(target));
  }
  std::vector<std::string> paths;
  for (const Target& target : result.targets) paths.push_back(target.path);
  // Labels are made from the real paths, so a directory given through a link is labelled by the
  // name it leads to. They come back in the order of the targets.
  std::vector<std::string> labels = unique_labels(paths);
  for (std::size_t i = 0; i < labels.size(); i++) result.targets[i].label = labels[i];

  result.out_is_default = out.empty();
  std::string out_given = out.empty() ? default_out_name() : out;
  std::string cwd = current_directory();
  if (!out_given.starts_with('/') && cwd.empty()) {
    return refuse("cannot tell the current directory for the output folder (give --out /PATH)");
  }
  std::string absolute = out_given.starts_with('/') ? out_given : cwd + "/" + out_given;
  // Resolved without creating anything, so that an output folder leading into a measured directory
  // through an existing link is refused while the disk is still untouched.
  result.out = resolved_place(absolute);
  for (const Target& target : result.targets) {
    if (is_within(result.out, target.path)) {
      return refuse(results::concat(
          {"the output folder ", shown(result.out), " lies inside the measured directory ",
           shown(target.given), ", where it would be measured with it: give another place with ",
           "--out DIR"}));
    }
  }
  if (std::string problem = chart_problem(svg, cwd, result.out); !problem.empty()) {
    return refuse(results::concat({"--svg ", shown(svg), ": ", problem}));
  }
  struct stat info {};
  // A default name that is taken is no problem, as the claim adds a suffix to it. A given folder
  // that does not exist yet is created by the claim, which also repeats these checks, since the
  // folder may change until then.
  if (!result.out_is_default && ::stat(result.out.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      return refuse(results::concat(
          {"the output folder ", shown(result.out), " exists and is not a directory"}));
    }
    if (has_entries_besides_claim(result.out)) {
      return refuse(results::concat({"the output folder ", shown(result.out),
                                     " exists and is not empty: give a new or empty one with "
                                     "--out DIR"}));
    }
  }
  return result;
}

}  // namespace compare
