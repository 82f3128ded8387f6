// The file operations of a comparison: moving a results file without ever
// replacing one, removing a run's subdirectory, creating the output folders
// and writing its small files, never through a symbolic link.
#pragma once

#include <string>

namespace compare {

// Moves the regular file from to the new name to, which must not exist:
// a hard link and an unlink, or, across file systems, a copy and then the
// removal of the original. The original goes only once the new name's data
// and entry are synced; on failure it stays and no new name is left.
// Empty on success, else the reason.
std::string move_file(const std::string& from, const std::string& to);

// Removes the directory and everything below it, without following
// symbolic links or crossing into other file systems. Empty on success.
std::string remove_tree(const std::string& path);

// Creates the directory and its missing parents (mode 0755). Empty on
// success.
std::string make_directories(const std::string& path);

// Writes text into a new or truncated regular file, refusing links and
// anything else. Empty on success.
std::string write_regular_file(const std::string& path, const std::string& text);

// The first line of a text file, at most limit bytes of it read; empty
// when it cannot be read.
std::string first_line(const std::string& path, std::size_t limit);

}  // namespace compare
