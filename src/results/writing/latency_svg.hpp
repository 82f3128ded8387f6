// The latency chart, drawn under the forest plot in the same SVG: a panel
// per test, scope and call, the latency (logarithmic) against the
// percentile on a scale of nines (50 to 99.99), one line per directory.
#pragma once

#include <ostream>
#include <span>

#include "results/model/blocks_comparison.hpp"

namespace results::latency {

// The chart's height for this table (0 when it has no distribution).
double latency_chart_height(const LatencyTable& table);

// Draws the chart with its top left corner at (left, top), width wide.
// With hosts (an MPI job's), an all-clients panel also draws, dashed in
// each directory's colour, the line of its slowest host.
void write_latency_chart(std::ostream& out, const results::blocks::BlocksComparison& comparison,
                         const LatencyTable& table, double left, double top, double width,
                         std::span<const HostDistribution> hosts = {});

}  // namespace results::latency
