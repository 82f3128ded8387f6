// Groups of runs: all the results files of one directory, or one file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

struct Group {
  std::string label;  // the path as given
  bool directory = false;
  std::vector<Run> runs;
  // For a group split by thread count: the position of the group it was
  // split from among the names given; its siblings share it.
  std::optional<std::size_t> split_from = std::nullopt;
};

struct GroupNote {
  std::string label;
  std::string reason;
};

// A group whose runs differ in thread count becomes one group per count,
// "LABEL [N threads]" (runs without a count last, "[threads unknown]"), so
// that figures of different thread counts are never mixed; a note says so.
std::vector<Group> split_by_threads(std::vector<Group> groups, std::vector<GroupNote>& notes);

// The thread count all of the group's runs share, if they do.
std::optional<int> group_threads(const Group& group);

// How tables and charts name a group, printable on one line: a lone file
// by its run's label, a directory by its path, run count and threads.
std::string group_caption(const Group& group);

// The environment the group's runs were measured in, when recorded.
const Environment* group_environment(const Group& group);

// The group each group is compared with, by index: none for the first
// group and its subgroups of other thread counts. A group is compared with
// the first group's subgroup of its own thread count, else with the first
// earlier group of that count, else, unless it was split from a larger
// group, with the first group.
std::vector<std::optional<std::size_t>> comparison_references(const std::vector<Group>& groups);

// The runs of all groups, in order.
std::vector<const Run*> all_runs(const std::vector<Group>& groups);

}  // namespace results
