// mkdir and open(O_EXCL) are the atomic steps; the checks after them see
// the folder as this comparison holds it.
#include "comparing/out_claim.hpp"
#include "results/model/concat.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "comparing/file_moves.hpp"
#include "results/model/printable.hpp"

namespace compare {

namespace {

constexpr int max_suffix = 1000;

std::string shown(const std::string& path) { return results::printable(path); }

}  // namespace

std::string OutClaim::make_parents(const std::string& place) {
  // The last component is left to take_folder. For "/a/b/c" the last slash is at 4, so "/a" and
  // "/a/b" are made; for "/c" the search from 1 finds no slash and nothing is made.
  std::size_t last = place.rfind('/');
  for (std::size_t at = place.find('/', 1); at != std::string::npos && at <= last && last > 0;
       at = place.find('/', at + 1)) {
    std::string prefix = place.substr(0, at);
    if (::mkdir(prefix.c_str(), 0755) == 0) {
      // Only folders made here are recorded. One that existed already fails with EEXIST, is passed
      // over and is thus never removed by undo().
      made_.emplace_back(prefix, true);
    } else if (errno != EEXIST) {
      return results::concat({shown(prefix), ": cannot create it: ", std::strerror(errno)});
    }
  }
  return "";
}

std::string OutClaim::take_folder(const std::string& place, bool is_default) {
  std::string name = place;
  // Each pass tries the name the pass before it built: place itself while suffix is 2, then
  // place-2, then place-3. The mkdir both tests and takes the name, so two comparisons starting
  // together cannot get the same new folder.
  for (int suffix = 2;; suffix++) {
    if (::mkdir(name.c_str(), 0755) == 0) {
      made_.emplace_back(name, true);
      path_ = name;
      return "";
    }
    if (errno != EEXIST) {
      return results::concat({shown(name), ": cannot create it: ", std::strerror(errno)});
    }
    // A name the user gave is never altered; it goes on to the check of an existing folder.
    if (!is_default) break;
    if (suffix > max_suffix) {
      return results::concat({shown(place), ": that name and ", std::to_string(max_suffix),
                              " others are taken: give one with --out DIR"});
    }
    name = results::concat({place, "-", std::to_string(suffix)});
  }
  // The folder given exists: claimed if it is an empty folder no other
  // comparison has claimed.
  struct stat info {};
  // stat follows links, so a link to a directory is accepted. The folder is not added to made_, so
  // undo() leaves it in place.
  if (::stat(name.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return results::concat({"the output folder ", shown(name), " exists and is not a directory"});
  }
  path_ = name;
  return "";
}

std::string OutClaim::check_claimed(const std::vector<Target>& measured) {
  std::string marker = path_ + "/" + claim_marker;
  // O_EXCL lets just one of several comparisons create the marker; the others get EEXIST and are
  // refused.
  int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) {
      return results::concat({"the output folder ", shown(path_),
                              " is being filled by another comparison: give another with --out "
                              "DIR"});
    }
    return results::concat({shown(marker), ": cannot create it: ", std::strerror(errno)});
  }
  ::close(fd);
  // Recorded before the checks below, so that a refusal by any of them takes the marker away
  // again.
  made_.emplace_back(marker, false);
  marker_ = marker;
  // Looked at only once the marker is held: looking first would let another comparison claim and
  // fill the folder in between.
  if (has_entries_besides_claim(path_)) {
    return results::concat({"the output folder ", shown(path_),
                            " exists and is not empty: give a new or empty one with --out DIR"});
  }
  char* real = ::realpath(path_.c_str(), nullptr);
  if (real == nullptr) {
    return results::concat({shown(path_), ": cannot resolve its path: ", std::strerror(errno)});
  }
  std::string resolved = real;
  std::free(real);
  for (const Target& target : measured) {
    // Both sides are real paths here, which lets is_within compare them as plain text.
    if (is_within(resolved, target.path)) {
      return results::concat({"the output folder ", shown(path_),
                              " lies inside the measured directory ", shown(target.given),
                              ", where it would be measured with it: give another place with ",
                              "--out DIR"});
    }
  }
  // Recorded names stay as made; the folder is known by its real path.
  path_ = resolved;
  marker_ = path_ + "/" + claim_marker;
  return "";
}

std::string OutClaim::claim(const std::string& place, bool is_default,
                            const std::vector<Target>& measured) {
  std::string problem = make_parents(place);
  if (problem.empty()) problem = take_folder(place, is_default);
  if (problem.empty()) problem = check_claimed(measured);
  // The steps record what they make as they go, so a failure at any of them is undone here, in one
  // place.
  if (!problem.empty()) undo();
  return problem;
}

std::string OutClaim::make_folder(const std::string& name) {
  std::string folder = path_ + "/" + name;
  if (::mkdir(folder.c_str(), 0755) != 0) {
    return results::concat({shown(folder), ": cannot create it: ", std::strerror(errno)});
  }
  made_.emplace_back(folder, true);
  return "";
}

std::string OutClaim::write_file(const std::string& path, const std::string& text) {
  struct stat info {};
  // Asked before writing, because afterwards an old file and a new one look alike; a file that was
  // there before is not recorded and survives undo().
  bool existed = ::lstat(path.c_str(), &info) == 0;
  std::string problem = write_regular_file(path, text);
  // Checked even when the write failed, so that a partly written new file is still removed by
  // undo().
  if (!existed && ::lstat(path.c_str(), &info) == 0) made_.emplace_back(path, false);
  return problem;
}

void OutClaim::undo() {
  // Newest first, since rmdir removes only empty folders: files go before the folder holding them,
  // and subfolders before their parents. A folder that holds anything unrecorded stays.
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
    if (made->second) {
      ::rmdir(made->first.c_str());
    } else {
      ::unlink(made->first.c_str());
    }
  }
  made_.clear();
  marker_.clear();
}

void OutClaim::release() {
  // made_ is kept, so an undo() after this would still remove the recorded files; call it only
  // when the results are not to stay.
  if (!marker_.empty()) ::unlink(marker_.c_str());
  marker_.clear();
}

}  // namespace compare
