// The subdirectories a comparison works in inside a measured directory,
// ".ulvane-yelb-compare-<pid>" and ".ulvane-yelb-compare-<pid>-<k>": named
// by the comparison's process, so that one killed outright (SIGKILL) can
// be recognised by the next as left behind once that process is gone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "comparing/preflight.hpp"

namespace compare {

inline constexpr std::string_view work_prefix = ".ulvane-yelb-compare-";

// ".ulvane-yelb-compare-<pid>-<k>", or ".ulvane-yelb-compare-<pid>" for k 0.
std::string work_directory_name(pid_t pid, std::size_t k);

// The process id in a name of that form, or none for any other name.
std::optional<pid_t> work_directory_owner(std::string_view name);

// The entries of directory named as above whose process no longer exists,
// as full paths, sorted.
std::vector<std::string> stale_leftovers(const std::string& directory);

// Names on err every such entry of the measured directories, as left by
// an earlier comparison that was killed outright; they stay.
void name_stale_leftovers(const std::vector<Target>& targets, std::ostream& err);

}  // namespace compare
