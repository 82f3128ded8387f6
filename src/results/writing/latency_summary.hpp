// The latency table under the rate table: every call's distribution per
// directory, then the ratios of its median and 99th percentile to the
// reference's with their intervals, a family of their own.
#pragma once

#include <ostream>
#include <string>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"

namespace results::latency {

// The header (what a latency includes, the family, what higher means),
// the distributions' grid (test, scope, call, group, count, mean, p50,
// p90, p99, p99.9, max, in microseconds) and, with two directories or
// more, the ratios' grid (test, scope, call, groups, percentile, rounds,
// ratio, low, high, verdict). Nothing when no latency was measured.
void write_latency_summary(std::ostream& out, const results::blocks::BlocksComparison& comparison,
                           const results::blocks::BlocksAnalysis& analysis);

// A ratio's percentile as the table and the JSON export name it: "p50"
// or "p99".
const char* percentile_word(double p);

// A latency ratio's verdict as the exports give it: "undecided" when
// every batch gave the same log ratio (no interval), else verdict_word's.
const char* latency_verdict_word(const RatioEstimate& ratio);

// A table percentile's column: "p50", "p90", "p99", "p99.9".
std::string percentile_column(double p);

// Microseconds from nanoseconds, 3 significant digits ("7.40", "146",
// "0.0520"), whole microseconds from 100 on; "-" for none.
std::string microseconds_text(double ns);

}  // namespace results::latency
