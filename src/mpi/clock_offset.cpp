// Ping exchange against process 0's clock, on the clock the spans use.
#include "mpi/clock_offset.hpp"

#include <omp.h>

#include <limits>

namespace {
constexpr int pings = 5;
constexpr int ping_tag = 17;
}  // namespace

ClockOffset measure_clock_offset(MPI_Comm comm) {
  int rank = 0;
  int size = 1;
  MPI_Comm_rank(comm, &rank);
  MPI_Comm_size(comm, &size);
  ClockOffset result;
  if (rank == 0) {
    // Ranks are served one after another, so a later rank's first ping can wait for all the
    // earlier ranks; that long round trip then loses to its shorter ones.
    for (int other = 1; other < size; other++) {
      for (int i = 0; i < pings; i++) {
        char ping = 0;
        MPI_Recv(&ping, 1, MPI_CHAR, other, ping_tag, comm, MPI_STATUS_IGNORE);
        const double now = omp_get_wtime();
        MPI_Send(&now, 1, MPI_DOUBLE, other, ping_tag, comm);
      }
    }
    return result;
  }
  double shortest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < pings; i++) {
    const char ping = 0;
    const double sent = omp_get_wtime();
    MPI_Send(&ping, 1, MPI_CHAR, 0, ping_tag, comm);
    double root_time = 0;
    MPI_Recv(&root_time, 1, MPI_DOUBLE, 0, ping_tag, comm, MPI_STATUS_IGNORE);
    const double received = omp_get_wtime();
    if (received - sent < shortest) {
      shortest = received - sent;
      // Sent at 10.0, received at 10.4 and a root time of 15.2 give an offset of 15.2 - 10.2 =
      // 5.0, uncertain by 0.2, because the reading fell somewhere within the round trip.
      result.offset = root_time - (sent + received) / 2;
      result.uncertainty = shortest / 2;
    }
  }
  return result;
}
