// Figures as CSV (RFC 4180 quoting, LF line ends), one record per figure in fixed units.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"
#include "results/model/records.hpp"

namespace results {

// With statistics, every record gains a last field, "statistic": empty for
// the runs' own figures, the statistic's name for the records that follow
// them, whose file is the group's path.
void write_csv(std::ostream& out, const std::vector<Run>& runs,
               const std::vector<StatisticRecord>* statistics = nullptr);

}  // namespace results
