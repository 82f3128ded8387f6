// Figures as CSV, one record per figure in fixed units and one line per
// record: text fields escaped as writing/csv_text.hpp's
// write_csv_escaped_text() does, RFC 4180 quoting, LF line ends.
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
