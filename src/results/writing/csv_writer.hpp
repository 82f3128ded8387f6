// Figures as CSV, one record per figure in fixed units and one line per
// record: text fields escaped as writing/csv_text.hpp's
// write_csv_escaped_text() does, RFC 4180 quoting, LF line ends.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"
#include "results/model/group.hpp"
#include "results/model/records.hpp"

namespace results {

// The runs' figures: the header, then one record per figure.
void write_csv(std::ostream& out, const std::vector<Run>& runs);

// The groups' statistics, in a file of their own so that each file has
// one shape: the same fields, then "statistic", the statistic's name; the
// file field is the group's path.
void write_statistics_csv(std::ostream& out, const std::vector<Group>& groups,
                          const std::vector<StatisticRecord>& statistics);

}  // namespace results
