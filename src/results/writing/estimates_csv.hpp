// A paired-blocks comparison's estimates as CSV, for line tools: the
// figures and latency ratios of the JSON export (writing/blocks_json.hpp),
// one record a line, read from the analysis and only formatted.
#pragma once

#include <ostream>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

// The header, then one record per estimated rate figure (kind "rate"), in
// the analysis's order, then one per latency ratio (kind "latency"):
// kind, test, scope, call and percentile (latency only), directory,
// reference, family, rounds, ratio, low, high, log_ratio, standard_error,
// degrees_of_freedom, quantile, verdict, identical_batches (latency
// only), stalls and reference_stalls (rate only: the rounds with a stall
// in that figure, in the directory and in the reference). Labels are
// escaped and quoted as the results tool's CSV export writes text;
// numbers are the shortest exact decimal, inf or nan.
void write_estimates_csv(std::ostream& out, const BlocksComparison& comparison,
                         const BlocksAnalysis& analysis);

}  // namespace results::blocks
