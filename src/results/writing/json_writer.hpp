// Figures as a JSON array, one object per figure in fixed units.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"
#include "results/model/records.hpp"

namespace results {

// Absent time, zone, thread count or thread number and values that are not
// finite (inf, nan) are null; invalid UTF-8 in names becomes U+FFFD.
// With statistics, every object gains "statistic": null for the runs' own
// figures, the statistic's name for the objects that follow them, whose
// "file" is the group's path.
void write_json(std::ostream& out, const std::vector<Run>& runs,
                const std::vector<StatisticRecord>* statistics = nullptr);

}  // namespace results
