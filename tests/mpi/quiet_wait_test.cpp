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

TEST(MpiWait, WaitingProcessesLeaveTheProcessorsFree) {
  if (const std::string why = mpi_test::mpirun_missing(); !why.empty()) GTEST_SKIP() << why;
  // MPI_Barrier polls the whole second: the probe sees a spinning wait.
  EXPECT_GT(waiting_cost("barrier"), 0.5);
  EXPECT_LT(waiting_cost("quiet"), 0.2);
}

}  // namespace
