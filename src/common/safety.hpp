// What both benchmarks check before they create or time anything, so that
// a hostile or busy working directory cannot make them crash, hang, write
// through a link or mix two runs' files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null where they were
// closed), so that no file the run opens lands on one of them. False when
// a closed one could not be filled.
bool open_standard_descriptors();

// Takes an exclusive lock on the working directory, held until the process
// ends. Returns false only when another process holds it; where the file
// system offers no lock the run goes ahead without one.
bool lock_working_directory();

// The same lock on the directory at path, for a program that measures
// other directories than its own (the comparison): the descriptor that
// holds it (to be closed to give it back), -1 where the directory cannot
// be opened or the file system offers no lock, and lock_busy when another
// process holds it.
inline constexpr int lock_busy = -2;
int lock_directory(const char* path);

// What stands at name, when it is something the run must not write to: a
// symbolic link, a directory, a FIFO, a socket, a device, or a regular file
// with more than one name. Null when nothing is there or it is a regular
// file of its own.
const char* obstacle_at(const char* name);

// A name the run would create that holds something it must not write to.
struct NameInTheWay {
  std::string name;
  const char* what;
};

// What stands at name, when the run must not write there.
std::optional<NameInTheWay> name_in_the_way(const std::string& name);

// Checks every name a run with thread_count threads creates: the results
// file, the two single-thread scratch files and the two of every thread.
std::optional<NameInTheWay> find_name_in_the_way(const char* results_name,
                                                 std::int32_t thread_count);
