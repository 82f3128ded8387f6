// Which processes held an MPI job's all-clients blocks back: per figure and
// directory, the aggregate beside the sum of the processes' rates, the
// longest span beside the median one, and for every host how often one of
// its processes ended last. Computed once from the blocks; the summary and
// the files only format it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

struct HostEnds {
  std::string host;
  int blocks = 0;  // blocks in which one of its processes ended last
};

struct Stragglers {
  Test test{};
  std::string directory;
  std::size_t group = 0;  // the directory's index, the reference 0
  int blocks = 0;         // the figure's all-clients blocks there, round 0 left out
  // Medians over those blocks: the aggregate / the sum of the processes'
  // rates (1 when every span fills the window; lower when the window, not
  // the work, sets the aggregate), and the longest span / the median span.
  double aggregate_to_sum = 0;
  double longest_to_median = 0;
  // Every host of the job, the most often last first (ties by name).
  std::vector<HostEnds> ended_last;
  // The host that ended last in more than half of the blocks, when the
  // job has more than one host; empty otherwise.
  std::string mostly_last;
};

// One entry per all-clients figure measured and directory, in test order,
// then directory order; none for a comparison of one client.
std::vector<Stragglers> find_stragglers(const BlocksComparison& comparison);

}  // namespace results::blocks
