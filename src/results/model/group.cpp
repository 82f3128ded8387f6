// Splitting groups by thread count and naming them.
#include "results/model/group.hpp"

#include <limits>
#include <map>

#include "results/model/concat.hpp"
#include "results/model/run_label.hpp"
#include "results/writing/display.hpp"

namespace results {

namespace {

std::string threads_text(std::optional<int> threads) {
  if (!threads) return "threads unknown";
  return concat({std::to_string(*threads), *threads == 1 ? " thread" : " threads"});
}

}  // namespace

std::vector<Group> split_by_threads(std::vector<Group> groups, std::vector<GroupNote>& notes) {
  std::vector<Group> out;
  for (Group& group : groups) {
    // Ascending thread counts, runs without one last.
    std::map<int, std::vector<Run>> by_threads;
    for (Run& run : group.runs) {
      by_threads[run.threads.value_or(std::numeric_limits<int>::max())].push_back(std::move(run));
    }
    if (by_threads.size() <= 1) {
      if (!by_threads.empty()) group.runs = std::move(by_threads.begin()->second);
      out.push_back(std::move(group));
      continue;
    }
    std::string counts;
    for (auto& [key, runs] : by_threads) {
      std::optional<int> threads = runs.front().threads;
      if (!counts.empty()) counts += ", ";
      counts += threads_text(threads);
      out.push_back(Group{concat({group.label, " [", threads_text(threads), "]"}), group.directory,
                          std::move(runs)});
    }
    notes.push_back(
        GroupNote{group.label, concat({"runs with different thread counts (", counts,
                                       "): their figures are kept apart by thread count"})});
  }
  return out;
}

std::optional<int> group_threads(const Group& group) {
  if (group.runs.empty()) return std::nullopt;
  std::optional<int> threads = group.runs.front().threads;
  for (const Run& run : group.runs) {
    if (run.threads != threads) return std::nullopt;
  }
  return threads;
}

std::string group_caption(const Group& group) {
  if (!group.directory && group.runs.size() == 1) return run_label(group.runs.front());
  std::size_t n = group.runs.size();
  return concat({printable(group.label), ": ", std::to_string(n), n == 1 ? " run, " : " runs, ",
                 threads_text(group_threads(group))});
}

std::vector<const Run*> all_runs(const std::vector<Group>& groups) {
  std::vector<const Run*> runs;
  for (const Group& group : groups) {
    for (const Run& run : group.runs) runs.push_back(&run);
  }
  return runs;
}

}  // namespace results
