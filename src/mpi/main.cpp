// Entry point of ulvane-yelb-mpi, started by mpirun or srun in a directory
// of the file system to measure. Arguments are ignored.
#include <mpi.h>

#include "common/file_size_limit.hpp"
#include "common/safety.hpp"
#include "mpi/run.hpp"

int main(int argc, char** argv) {
  open_standard_descriptors();
  fail_writes_beyond_file_size_limit();
  MPI_Init(&argc, &argv);
  const int status = run_mpi_benchmark();
  MPI_Finalize();
  return status;
}
