// Splitting groups by thread count and naming them.
#include "results/model/group.hpp"

#include <map>
#include <utility>

#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/model/run_label.hpp"

namespace results {

namespace {

std::string threads_text(std::optional<int> threads) {
  if (!threads) return "threads unknown";
  return concat({std::to_string(*threads), *threads == 1 ? " thread" : " threads"});
}

// How a run is split from others: its thread count, or its process count
// for an MPI run (MPI runs after all thread counts), unknown ones last.
std::pair<int, int> width_key(const Run& run) {
  // Processes are asked first, so a run that has both counts is keyed by its processes alone. The
  // leading number keeps the kinds apart: 4 threads give {0, 4} and 4 processes {1, 4}, which
  // never compare equal.
  if (run.processes) return {1, *run.processes};
  if (run.threads) return {0, *run.threads};
  return {2, 0};
}

std::string width_text(const Run& run) {
  if (!run.processes) return threads_text(run.threads);
  return concat({std::to_string(*run.processes), *run.processes == 1 ? " process" : " processes"});
}

// The width all runs of the group share, or "threads unknown".
std::string group_width_text(const Group& group) {
  if (group.runs.empty()) return threads_text(std::nullopt);
  for (const Run& run : group.runs) {
    if (width_key(run) != width_key(group.runs.front())) return threads_text(std::nullopt);
  }
  return width_text(group.runs.front());
}

}  // namespace

// Takes the groups by value and moves their runs into the result instead of copying them. Notes
// are appended to whatever the caller already has.
std::vector<Group> split_by_threads(std::vector<Group> groups, std::vector<GroupNote>& notes) {
  std::vector<Group> out;
  for (std::size_t position = 0; position < groups.size(); position++) {
    Group& group = groups[position];
    // Ascending thread counts, then MPI runs by process count, runs
    // without either last.
    std::map<std::pair<int, int>, std::vector<Run>> by_threads;
    for (Run& run : group.runs) {
      const auto key = width_key(run);
      by_threads[key].push_back(std::move(run));
    }
    // All runs share one width, or there are none. The runs were moved out into the map, so they
    // must be put back before the group passes on with its label and split_from untouched.
    if (by_threads.size() <= 1) {
      if (!by_threads.empty()) group.runs = std::move(by_threads.begin()->second);
      out.push_back(std::move(group));
      continue;
    }
    std::string counts;
    for (auto& [key, runs] : by_threads) {
      // Any run of the bucket would do, as all share the key, but the text must be read before the
      // runs are moved away below.
      const std::string width = width_text(runs.front());
      if (!counts.empty()) counts += ", ";
      counts += width;
      // A group "a" at position 0 with runs of 1 and 4 threads becomes "a [1 thread]" and "a [4
      // threads]", both with split_from 0. A group that was already split keeps its earlier
      // origin, so siblings stay recognizable.
      out.push_back(Group{concat({group.label, " [", width, "]"}), group.directory, std::move(runs),
                          group.split_from.value_or(position)});
    }
    notes.push_back(
        GroupNote{group.label, concat({"runs with different thread counts (", counts,
                                       "): their figures are kept apart by thread count"})});
  }
  return out;
}

// Looks at thread counts only, not at processes as width_key does. Nothing is returned for an
// empty group, for differing counts, and when one run's count is known and another's is not.
std::optional<int> group_threads(const Group& group) {
  if (group.runs.empty()) return std::nullopt;
  std::optional<int> threads = group.runs.front().threads;
  for (const Run& run : group.runs) {
    if (run.threads != threads) return std::nullopt;
  }
  return threads;
}

std::string group_caption(const Group& group) {
  // A directory keeps its path and count even when it holds a single run.
  if (!group.directory && group.runs.size() == 1) return run_label(group.runs.front());
  std::size_t n = group.runs.size();
  return concat({printable(group.label), ": ", std::to_string(n), n == 1 ? " run, " : " runs, ",
                 group_width_text(group)});
}

const Environment* group_environment(const Group& group) {
  return group.runs.empty() ? nullptr : group.runs.front().environment.get();
}

std::vector<std::optional<std::size_t>> comparison_references(const std::vector<Group>& groups) {
  std::vector<std::optional<std::size_t>> references(groups.size());
  // A group of mixed widths, or an empty one, gets the same key as runs of unknown width, so such
  // groups match one another below.
  auto width_of = [&](std::size_t g) {
    const std::vector<Run>& runs = groups[g].runs;
    std::pair<int, int> width = runs.empty() ? std::pair{2, 0} : width_key(runs.front());
    for (const Run& run : runs) {
      if (width_key(run) != width) return std::pair{2, 0};
    }
    return width;
  };
  auto of_first = [&](std::size_t g) {
    // The presence test matters: two empty optionals compare equal, and without it every group
    // that was never split would count as part of an unsplit first group. Positions in split_from
    // refer to the groups before splitting, so they are compared with each other, never used as
    // indexes here.
    return g == 0 || (groups[g].split_from && groups[g].split_from == groups[0].split_from);
  };
  for (std::size_t g = 1; g < groups.size(); g++) {
    if (of_first(g)) continue;
    std::optional<std::size_t> same_in_first, same_earlier;
    // Scans all earlier groups without stopping, because a match within the first group wins over
    // one found sooner elsewhere. With "a [1 thread]", "a [4 threads]" and a "b" of 4 threads, g =
    // 2 skips index 0 on width and takes index 1.
    for (std::size_t h = 0; h < g; h++) {
      if (width_of(h) != width_of(g)) continue;
      if (of_first(h) && !same_in_first) same_in_first = h;
      if (!same_earlier) same_earlier = h;
    }
    if (same_in_first) {
      references[g] = same_in_first;
    } else if (same_earlier) {
      // Reached when the first group has no runs of this width, so two later groups can still be
      // compared at equal width.
      references[g] = same_earlier;
    } else if (!groups[g].split_from) {
      // An unsplit group falls back to the first group despite the different width; a split one
      // without a match keeps no reference.
      references[g] = 0;
    }
  }
  return references;
}

// The pointers lead into the groups' own vectors, so the groups must outlive them unchanged.
// group_statistics relies on this order to tell from a run's position which group it belongs to.
std::vector<const Run*> all_runs(const std::vector<Group>& groups) {
  std::vector<const Run*> runs;
  for (const Group& group : groups) {
    for (const Run& run : group.runs) runs.push_back(&run);
  }
  return runs;
}

}  // namespace results
