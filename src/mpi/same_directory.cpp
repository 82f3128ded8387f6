// The marker file that tells each process whether it shares process 0's
// working directory.
#include "mpi/same_directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "report/mpi_report.hpp"

namespace {

constexpr int text_size = 4096;

int rank_of(MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  return rank;
}

// The working directory's path, or empty when it cannot be told.
std::string working_directory() {
  std::unique_ptr<char, decltype(&std::free)> dir(getcwd(nullptr, 0), &std::free);
  return dir ? std::string(dir.get()) : std::string();
}

// Creates an empty marker under a new random name; empty when it cannot.
std::string create_marker() {
  std::random_device random;
  for (int attempt = 0; attempt < 8; attempt++) {
    char name[64];
    std::snprintf(name, sizeof name, ".ulvane-yelb-mpi-marker-%08x%08x", random(), random());
    const int fd = open(name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// The marker is there, as a regular file.
bool sees_marker(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

SameDirectoryCheck::SameDirectoryCheck(MPI_Comm comm, bool checked_here) {
  const int rank = rank_of(comm);
  // Process 0's marker name (empty when none) and working directory.
  char marker[text_size] = {};
  char directory[text_size] = {};
  if (rank == 0 && checked_here) {
    marker_ = create_marker();
    std::snprintf(marker, sizeof marker, "%s", marker_.c_str());
    std::snprintf(directory, sizeof directory, "%s", working_directory().c_str());
  }
  MPI_Bcast(marker, text_size, MPI_CHAR, 0, comm);
  MPI_Bcast(directory, text_size, MPI_CHAR, 0, comm);
  marker[text_size - 1] = '\0';
  directory[text_size - 1] = '\0';
  if (rank == 0) return;
  const std::string own = working_directory();
  const bool same = marker[0] != '\0'      ? sees_marker(marker)
                    : directory[0] != '\0' ? own == directory
                                           : true;  // process 0 refused anyway
  if (!same) problem_ = other_directory_message(rank, own, directory);
}

SameDirectoryCheck::~SameDirectoryCheck() {
  if (!marker_.empty()) unlink(marker_.c_str());
}

std::optional<std::string> SameDirectoryCheck::problem() const { return problem_; }
