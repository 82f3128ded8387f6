// Figures as CSV (RFC 4180 quoting, LF line ends), one record per figure in fixed units.
#pragma once

#include <ostream>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

void write_csv(std::ostream& out, const std::vector<Run>& runs);

}  // namespace results
