// What the exchanges between the processes of a job cost a comparison,
// apart from any block's work: per block, the barrier that starts the
// spans together, the gather and broadcast that join them and the check
// for a signal; per round, the agreement on a round's directories. Run
// under mpirun (as many processes and hosts as the comparison would
// have); process 0 prints the median and 90th percentile of each in
// microseconds.
//
//   mpirun -np 8 ulvane-yelb-block-exchange [ITERATIONS (1000)]
#include <mpi.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mpi/job_clients.hpp"

namespace {

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  const int iterations = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  {
    JobClients clients(MPI_COMM_WORLD, {});
    std::vector<double> start, join, round;
    for (int i = -10; i < iterations; i++) {
      const double t0 = omp_get_wtime();
      clients.start_together();
      const double t1 = omp_get_wtime();
      engine::OwnSpan own{10, t1, t1 + 1e-3, 1e-3, 1e4, outcome_measured, ""};
      clients.end_together(own);
      clients.any_interrupted(false);
      const double t2 = omp_get_wtime();
      clients.agree("");
      const double t3 = omp_get_wtime();
      if (i >= 0) {
        start.push_back((t1 - t0) * 1e6);
        join.push_back((t2 - t1) * 1e6);
        round.push_back((t3 - t2) * 1e6);
      }
    }
    if (rank == 0) {
      std::printf("%d processes, %d iterations; microseconds, median and 90th percentile\n", size,
                  iterations);
      std::printf("  barrier before the spans          %8.1f %8.1f\n", percentile(start, 0.5),
                  percentile(start, 0.9));
      std::printf("  spans joined, signal checked      %8.1f %8.1f\n", percentile(join, 0.5),
                  percentile(join, 0.9));
      std::printf("  a round's problems agreed         %8.1f %8.1f\n", percentile(round, 0.5),
                  percentile(round, 0.9));
    }
  }
  MPI_Finalize();
  return 0;
}
