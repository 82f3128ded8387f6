// Turns the names given on the command line into groups of runs: a
// directory stands for the results files directly inside it, a file for
// itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "results/model/group.hpp"
#include "results/reading/load.hpp"

namespace results {

// The results files (by their names, "results_ulvane_yelb_mac @ ...") directly
// inside the directory, sorted by name; other entries are passed over.
// Nothing, with a note, when the directory cannot be read or holds none.
std::vector<std::string> results_files_in(const std::string& directory,
                                          std::vector<GroupNote>& notes);

// The file beside a directory's results files that tells where they were
// measured.
inline constexpr const char* environment_file_name = "environment.json";

// Loads every file, handing each to on_file (for its problems) as it goes;
// groups keep only the runs that gave figures, and a group with none is
// left out. A directory's environment.json, when present and sound, is
// attached to its runs (a note names an unusable one). Groups are then split
// by thread count.
std::vector<Group> load_groups(const std::vector<std::string>& names,
                               const std::function<void(const LoadedFile&)>& on_file,
                               std::vector<GroupNote>& notes);

}  // namespace results
