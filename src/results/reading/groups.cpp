// Lists directories without following them further down, and loads their
// results files one by one.
#include "results/reading/groups.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "results/model/concat.hpp"
#include "results/reading/environment_file.hpp"
#include "results/reading/file_name.hpp"

namespace results {

namespace {

// Uses stat, which follows symbolic links, so a link to a directory counts as one. A name that
// cannot be examined gives false and is then loaded as a file, where the failure to open it is
// reported.
bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> results_files_in(const std::string& directory,
                                          std::vector<GroupNote>& notes) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    notes.push_back(GroupNote{directory, concat({"cannot read: ", std::strerror(errno)})});
    return files;
  }
  // Adds a slash only when there is none, so "runs" and "runs/" both give paths that begin
  // "runs/".
  std::string prefix = directory.ends_with('/') ? directory : directory + '/';
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // Only the name is judged here. A directory or FIFO with a fitting name is listed too, and
    // load_results_file turns it away with a diagnostic. The path is stored as its own string
    // because the entry's name may be overwritten by the next readdir.
    if (parse_results_name(name)) files.push_back(concat({prefix, name}));
  }
  ::closedir(dir);
  // readdir promises no order. The sort is by bytes, not by date: a name with "Fri" in it comes
  // before the same name with "Mon", whatever the days.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    notes.push_back(GroupNote{directory, "no results files (results_ulvane_yelb_mac @ ...) in it"});
  }
  return files;
}

std::vector<Group> load_groups(const std::vector<std::string>& names,
                               const std::function<void(const LoadedFile&)>& on_file,
                               std::vector<GroupNote>& notes) {
  std::vector<Group> groups;
  for (const std::string& name : names) {
    Group group{name, is_directory(name), {}};
    std::vector<std::string> files =
        group.directory ? results_files_in(name, notes) : std::vector<std::string>{name};
    for (const std::string& file_name : files) {
      LoadedFile file = load_results_file(file_name);
      // Has to run before the move below, which would leave the callback a run stripped of its
      // contents. Files without figures are handed over as well, so that their diagnostics are
      // seen.
      on_file(file);
      if (file.usable()) group.runs.push_back(std::move(file.run));
    }
    // With no usable run there is nothing to attach an environment to, so the file is not even
    // opened and a bad one brings no note.
    if (group.directory && !group.runs.empty()) {
      std::string path = name.ends_with('/') ? name : name + '/';
      path += environment_file_name;
      std::string problem;
      std::optional<Environment> environment = read_environment_file(path, problem);
      // There are three outcomes: a reason in problem, an environment, or neither, which means
      // that there is no such file and passes silently.
      if (!problem.empty()) {
        notes.push_back(GroupNote{path, concat({"not used: ", problem})});
      } else if (environment) {
        // The runs of the group share one constant copy, which lives as long as the last run that
        // points to it.
        auto shared = std::make_shared<const Environment>(std::move(*environment));
        for (Run& run : group.runs) run.environment = shared;
      }
    }
    if (!group.runs.empty()) groups.push_back(std::move(group));
  }
  return split_by_threads(std::move(groups), notes);
}

}  // namespace results
