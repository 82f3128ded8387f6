// Whether every process works in the directory that process 0 locked.
// Processes may be started elsewhere (mpirun --wdir per program, a node
// where the shared file system is mounted at another path); their files
// would then land in a directory nobody locked or checked.
#pragma once

#include <mpi.h>

#include <optional>
#include <string>

// Collective over comm. Process 0, when checked_here is true, creates a
// marker file with a name no other run uses in its working directory and
// sends the name; every process then looks for it in its own. Device and
// inode numbers differ between clients of a network file system, a name
// does not. Where process 0 cannot create the marker (a read-only
// directory), the working directories' paths are compared instead. The
// marker is removed when the object is destroyed.
class SameDirectoryCheck {
 public:
  SameDirectoryCheck(MPI_Comm comm, bool checked_here);
  ~SameDirectoryCheck();
  SameDirectoryCheck(const SameDirectoryCheck&) = delete;
  SameDirectoryCheck& operator=(const SameDirectoryCheck&) = delete;

  // This process's standard-error line when it works elsewhere.
  std::optional<std::string> problem() const;

 private:
  std::string marker_;  // the marker's name on process 0, while it exists
  std::optional<std::string> problem_;
};
