// The output folder, claimed so that no two comparisons ever share it and
// a refusal leaves it as it was found: a new folder is made with mkdir (a
// default name that exists already takes "-2", "-3", ...), an existing
// empty one is claimed with a marker file created exclusively, and every
// folder and file made is recorded so that undo() removes exactly those.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "comparing/preflight.hpp"

namespace compare {

// Present in the output folder while a comparison fills it.
inline constexpr const char* claim_marker = ".ulvane-yelb-compare-claim";

class OutClaim {
 public:
  // place: absolute, as checked before; is_default: a name of our own
  // choosing, which takes a suffix when taken. After creating it, its real
  // path is checked against the measured directories, since a link on the
  // way may lead inside one. Empty on success; else the refusal, with
  // everything made undone.
  std::string claim(const std::string& place, bool is_default, const std::vector<Target>& measured);

  // The claimed folder's real path.
  const std::string& path() const { return path_; }

  // Makes path() + "/" + name, which must be new. Empty on success.
  std::string make_folder(const std::string& name);

  // Writes a regular file (write_regular_file), recorded when new.
  std::string write_file(const std::string& path, const std::string& text);

  // Removes what this claim made, newest first, and nothing else.
  void undo();

  // The comparison is done with the folder: the marker goes, all else stays.
  void release();

 private:
  std::string make_parents(const std::string& place);
  std::string take_folder(const std::string& place, bool is_default);
  std::string check_claimed(const std::vector<Target>& measured);

  std::vector<std::pair<std::string, bool>> made_;  // path, is a folder
  std::string path_;
  std::string marker_;
};

}  // namespace compare
