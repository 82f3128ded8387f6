// Entry point of ulvane-yelb-mpi, started by mpirun or srun in a directory
// of the file system to measure. Arguments are ignored, but for a lone
// --help or --version, answered before MPI_Init by whichever process reads
// it, so that it works without a launcher and starts no job.
#include <mpi.h>

#include <iostream>

#include "common/file_size_limit.hpp"
#include "common/info_request.hpp"
#include "common/safety.hpp"
#include "mpi/run.hpp"
#include "report/usage.hpp"

int main(int argc, char** argv) {
  if (const info_request asked = requested_info(argc, argv); asked != info_request::none) {
    return answer_info_request(asked, usage_of::mpi, std::cout, std::cerr);
  }
  open_standard_descriptors();
  fail_writes_beyond_file_size_limit();
  MPI_Init(&argc, &argv);
  const int status = run_mpi_benchmark();
  MPI_Finalize();
  return status;
}
