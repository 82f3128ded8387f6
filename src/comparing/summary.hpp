// The summary a comparison prints on standard output: the groups and their
// environments, and a verdict table of the headline figures corrected by
// Holm over all of them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "results/model/group.hpp"

namespace compare {

// groups: as read back from the output folder (the first is the
// reference); runs_per_group and directories: as planned; folders: the
// output's group folders, for the command that prints the full table.
void write_summary(std::ostream& out, const std::vector<results::Group>& groups,
                   std::size_t directories, double alpha, const std::vector<std::string>& folders);

}  // namespace compare
