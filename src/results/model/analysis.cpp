// The runs of an analysis in one list, and when statistics are due.
#include "results/model/analysis.hpp"

namespace results {

std::vector<Run> Analysis::runs() const {
  std::vector<Run> out;
  for (const Group& group : groups) out.insert(out.end(), group.runs.begin(), group.runs.end());
  return out;
}

bool needs_statistics(const std::vector<Group>& groups) {
  for (const Group& group : groups) {
    if (group.runs.size() > 1) return true;
  }
  return false;
}

}  // namespace results
