// The other processes of a job that run every block together with this
// one (the MPI program's all-clients figures). Each process does its own
// untimed work, the processes start their timed spans together, and the
// block's figure is the aggregate of all their spans. The block runner
// calls these hooks between the untimed work and the span, and after it,
// never inside a span. The engine knows nothing of MPI; the MPI program
// implements them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/tests.hpp"
#include "results/model/histogram.hpp"

namespace engine {

// What one process's span gave, on its own clock.
struct OwnSpan {
  double count = 0;  // the block's count, the same on every process
  double start = 0;  // omp_get_wtime() before the span's first call
  double end = 0;    // and after its last
  double seconds = 0;
  double rate = 0;
  test_outcome outcome = outcome_measured;
  std::string failure;  // this process's failure, told in full; empty when it measured
};

// A block of every process, the same on every process.
struct JointBlock {
  double seconds = 0;            // the window, from the earliest start to the latest end
  double rate = 0;               // the aggregate: every process's count over the window
  double rate_sum = 0;           // the sum of the processes' rates
  int last_rank = -1;            // the process whose span ended last
  double slowest_to_median = 0;  // the longest span / the median span
  double clock_uncertainty = 0;  // how far the window may be off, from the clock offsets
  // The first failure, in the order of the processes, naming its process
  // and host; empty when every process measured.
  std::string failure;
  // The block could not be joined: this process was told to end and the
  // others did not answer. Its numbers mean nothing.
  bool interrupted = false;
};

class BlockPeers {
 public:
  virtual ~BlockPeers() = default;
  // Returns once every process has done its untimed work, so that the
  // spans start together.
  virtual void start_together() = 0;
  // Every process's span joined into one block.
  virtual JointBlock end_together(const OwnSpan& own) = 0;
  // The first problem any process found (empty when none did), in the
  // order of the processes, naming its process and host.
  virtual std::string agree(const std::string& problem) = 0;
  // Whether any process was asked to stop.
  virtual bool any_interrupted(bool own) = 0;
  // A latency round's histograms ([place][call], this process's threads
  // merged): on process 0 every process's are added in, cell by cell, so
  // that it holds the all-clients distributions, and per_host gets each
  // host's processes' alone (by host name); elsewhere they are left as
  // they are.
  using Histograms = std::vector<std::vector<results::latency::Histogram>>;
  virtual void merge_latency(Histograms& round,
                             std::vector<std::pair<std::string, Histograms>>& per_host) = 0;
};

}  // namespace engine
