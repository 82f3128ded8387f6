// What the writers are given: the groups, and whether and how to compare
// them statistically.
#pragma once

#include <vector>

#include "results/model/group.hpp"
#include "results/model/group_statistics.hpp"

namespace results {

struct Analysis {
  std::vector<Group> groups;
  bool statistics = false;  // statistics of the groups instead of the runs side by side
  double alpha = default_alpha;
  Correction correction = Correction::holm;

  TestPlan plan() const { return TestPlan{alpha, correction}; }

  std::vector<Run> runs() const;  // every run, group after group
};

// Statistics are shown unasked as soon as any group holds more than one run.
bool needs_statistics(const std::vector<Group>& groups);

}  // namespace results
