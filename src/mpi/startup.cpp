// Start-up checks of the working directory, made by every process and
// decided together.
#include "mpi/startup.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "common/safety.hpp"
#include "mpi/gather.hpp"
#include "mpi/rank_files.hpp"
#include "mpi/same_directory.hpp"
#include "report/vocabulary.hpp"

namespace {
// The working directory's path, null when it cannot be determined.
std::unique_ptr<char, decltype(&std::free)> working_directory() {
  return {getcwd(nullptr, 0), &std::free};
}

// What this process found in the way, as one standard-error line.
std::optional<std::string> own_problem(int rank, const char* results_name) {
  if (rank == 0) {
    if (!lock_working_directory())
      return directory_busy_sentence(mpi_program, working_directory().get());
    if (const char* what = obstacle_at(results_name))
      return name_in_the_way_sentence(mpi_program, results_name, what);
  }
  if (const auto in_the_way = rank_name_in_the_way(rank))
    return name_in_the_way_sentence(mpi_program, in_the_way->name.c_str(), in_the_way->what);
  return std::nullopt;
}
}  // namespace

bool directory_agreed(MPI_Comm comm, const char* results_name) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  std::optional<std::string> problem = own_problem(rank, results_name);
  // Process 0 marks the directory only where it may run; the marker is
  // removed when the decision has been made.
  const SameDirectoryCheck same_directory(comm, !problem);
  if (!problem) problem = same_directory.problem();
  const int refused_here = problem ? 1 : 0;
  int refused_anywhere = 0;
  MPI_Allreduce(&refused_here, &refused_anywhere, 1, MPI_INT, MPI_MAX, comm);
  if (refused_anywhere == 0) return true;
  const auto problems = gather_texts(comm, problem);
  for (const auto& text : problems)
    if (text) std::cerr << *text << std::endl;
  return false;
}
