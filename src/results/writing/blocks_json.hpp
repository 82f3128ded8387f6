// A paired-blocks comparison's estimates as JSON, for scripts: each
// figure's ratio and interval with what they come from (the mean log
// ratio, its standard error, the degrees of freedom and the quantile), so
// that a calibration can score every interval without estimating anew.
#pragma once

#include <ostream>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

// One object: method, alpha, margin_percent, family, directories, stalls
// (label: rounds), unfinished (test, scope, rounds) and figures: one
// object per estimated figure with test, scope, directory, reference,
// rounds, ratio, low, high, log_ratio, standard_error,
// degrees_of_freedom, quantile, verdict and stalls (label: rounds, in
// that figure). Numbers that are not finite are null.
void write_blocks_json(std::ostream& out, const BlocksComparison& comparison,
                       const BlocksAnalysis& analysis);

}  // namespace results::blocks
