// Waits that sleep between their tests of whether the operation is done.
#include "mpi/quiet_wait.hpp"

#include <ctime>

// Each wait tests the request before its first sleep, so a finished operation returns at once; the
// barrier form passes its MPI_Ibarrier request on with a 1 ms pause.
void wait_quietly(MPI_Request& request, long pause_ns) {
  int done = 0;
  MPI_Test(&request, &done, MPI_STATUS_IGNORE);
  while (done == 0) {
    // Needs pause_ns below one second: nanosleep rejects more and the loop would spin.
    const timespec pause{0, pause_ns};
    nanosleep(&pause, nullptr);
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
  }
}

void wait_quietly(MPI_Comm comm) {
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibarrier(comm, &request);
  wait_quietly(request, 1000000);
}

bool wait_quietly_unless(MPI_Request& request, long pause_ns, const std::function<bool()>& stopped,
                         double grace_seconds) {
  double since = -1;
  int done = 0;
  MPI_Test(&request, &done, MPI_STATUS_IGNORE);
  while (done == 0) {
    if (stopped()) {
      const double now = MPI_Wtime();
      // Set once, so a later false from stopped() does not restart the grace period.
      if (since < 0) since = now;
      if (now - since >= grace_seconds) return false;
    }
    const timespec pause{0, pause_ns};
    nanosleep(&pause, nullptr);
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
  }
  return true;
}
