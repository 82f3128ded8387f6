// Everything that can be known to fail before the first run: the
// directories, their room, the output folder. A refusal runs nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace compare {

struct Target {
  std::string given;  // as on the command line
  std::string path;   // absolute, without links
  std::string label;  // its folder's name in the output: the base name, made unique
  dev_t device = 0;
  std::uint64_t free_bytes = 0;  // available to this user, now
};

struct Preflight {
  std::vector<Target> targets;
  std::string out;              // the output folder's place, absolute
  bool out_is_default = false;  // a name of the program's choosing
  std::string problem;          // the first refusal, empty when none
};

// Checks every directory (exists, is a directory, writable, not given
// twice, room for one run of room_bytes), the output folder as far as can
// be told before it is made (not inside a measured directory; when given,
// absent or empty) and the chart's path when one is asked (a writable
// regular file, not a link, or a name that can be created, directly in
// the output folder or in a writable directory). out empty: the default
// name under the current directory, made from the time now. OutClaim does
// the rest.
Preflight check_before_running(const std::vector<std::string>& directories, const std::string& out,
                               std::uint64_t room_bytes, const std::string& svg);

// Whether path is directory or lies below it (both absolute, normalised).
// Whether the directory holds anything but . and .. and a comparison's
// claim marker; an unreadable one counts as not empty.
bool has_entries_besides_claim(const std::string& path);

bool is_within(const std::string& path, const std::string& directory);

// "disk", "disk-2", ...: base names, unique in order; "root" for "/".
std::vector<std::string> unique_labels(const std::vector<std::string>& paths);

}  // namespace compare
