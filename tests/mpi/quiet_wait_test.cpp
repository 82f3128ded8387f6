// Processes that wait for another one leave the processors to it: the
// probe's process 0 sleeps for a second while the other waits.
#include <gtest/gtest.h>

#include <string>

#include "../common/files.hpp"
#include "mpi_job.hpp"

namespace {

using test_support::TempDir;

// Most processor seconds a waiting process used, as the probe printed it.
double waiting_cost(const std::string& how) {
  TempDir dir("ulvane-yelb-mpi-wait");
  const mpi_test::JobResult job = mpi_test::run_program(dir.path(), 2, ULVANE_YELB_MPI_PROBE, how);
  EXPECT_EQ(job.exit_status, 0) << job.err;
  return std::stod(job.out.empty() ? "-1" : job.out);
}

// MPI_Barrier polls for the whole second, so the probe sees a spinning
// wait; how much of a processor it gets still depends on the machine, so
// the quiet wait is compared with it as well as held to a small absolute
// cost.
TEST(MpiWait, WaitingProcessesLeaveTheProcessorsFree) {
  SKIP_WITHOUT_MPIRUN();
  const double spinning = waiting_cost("barrier");
  const double quiet = waiting_cost("quiet");
  EXPECT_GT(spinning, 0.1) << "the probe did not see MPI_Barrier spin";
  EXPECT_LT(quiet, 0.1);
  EXPECT_LT(quiet * 4, spinning);
}

}  // namespace
