// Figures as a JSON array, one object per figure in fixed units.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

// Absent time, zone, thread count or thread number and values that are not
// finite (inf, nan) are null; invalid UTF-8 in names becomes U+FFFD.
void write_json(std::ostream& out, const std::vector<Run>& runs);

}  // namespace results
