// Entry point of ulvane-yelb-mpi, started by mpirun or srun in a directory
// of the file system to measure. Arguments are ignored, but for a lone
// --help or --version, answered before MPI_Init by whichever process reads
// it, so that it works without a launcher and starts no job, and for
// --compare, which compares directories with every process as a client.
#include <mpi.h>

#include <iostream>

#include "common/file_size_limit.hpp"
#include "common/info_request.hpp"
#include "common/safety.hpp"
#ifdef ULVANE_YELB_MPI_COMPARE
#include "mpi/compare_command.hpp"
#endif
#include "mpi/run.hpp"
#include "report/usage.hpp"

int main(int argc, char** argv) {
  if (const info_request asked = requested_info(argc, argv); asked != info_request::none) {
    return answer_info_request(asked, usage_of::mpi, std::cout, std::cerr);
  }
  open_standard_descriptors();
  fail_writes_beyond_file_size_limit();
  MPI_Init(&argc, &argv);
#ifdef ULVANE_YELB_MPI_COMPARE
  const int status =
      asks_for_comparison(argc, argv) ? run_mpi_comparison(argc, argv) : run_mpi_benchmark();
#else
  const int status = run_mpi_benchmark();
#endif
  MPI_Finalize();
  return status;
}
