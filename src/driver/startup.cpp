// Start-up step of the run: the team every region runs with.
#include "driver/startup.hpp"

#include <omp.h>

#include <cstdlib>

#include "common/thread_count.hpp"
#include "state/state.hpp"

void configure_threads() {
  const thread_count count =
      count_threads(omp_get_max_threads(), std::getenv("OMP_NUM_THREADS"), omp_get_thread_limit());
  threads_f = count.requested;
  threads = count.team;
  // Every region must run with the whole team the report names: no dynamic
  // adjustment, and the regions active whatever OMP_MAX_ACTIVE_LEVELS says.
  omp_set_dynamic(0);
  omp_set_max_active_levels(1);
  omp_set_num_threads(threads);
}
