// A small MPI program for the tests: process 0 sleeps for a second while
// the others wait for it, quietly or at MPI_Barrier (argument "barrier");
// process 0 then prints the most processor time any waiting process used,
// in seconds.
#include <mpi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "mpi/quiet_wait.hpp"

namespace {

double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  const bool barrier = argc > 1 && std::strcmp(argv[1], "barrier") == 0;
  MPI_Barrier(MPI_COMM_WORLD);
  const double before = processor_seconds();
  if (rank == 0) sleep(1);
  if (barrier) {
    MPI_Barrier(MPI_COMM_WORLD);
  } else {
    wait_quietly(MPI_COMM_WORLD);
  }
  const double used = rank == 0 ? 0.0 : processor_seconds() - before;
  double most = 0;
  MPI_Reduce(&used, &most, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
  if (rank == 0) std::printf("%.3f\n", most);
  MPI_Finalize();
  return 0;
}
