// The two totals of one test over all processes: the sum of their rates,
// as ulvane-yelb totals its threads, and the aggregate rate that cluster
// benchmarks report, all the work over the time from the earliest start to
// the latest end.
#pragma once

#include <cstdint>
#include <vector>

#include "mpi/span_record.hpp"

struct Totals {
  std::int32_t counted = 0;            // processes in the totals
  double sum = 0;                      // their rates added up
  double window = 0;                   // earliest start to latest end of those processes
  double aggregate = 0;                // counted x the fixed count / window
  double clock_uncertainty = 0;        // the largest of their clock offsets' uncertainties
  std::vector<std::int32_t> left_out;  // ranks whose span could not be timed
};

// Whether a span gave a time its rate can be built on: finite readings and
// a positive, finite number of seconds.
bool span_was_timed(const SpanRecord& record);

// The totals of records (one per rank, in rank order) for a test whose
// rate divides count. A process whose span could not be timed is left out
// of both totals and named in left_out, never summed silently. The window
// is never shorter than the longest span counted, so the aggregate never
// exceeds the sum, whatever the clock offsets say.
Totals compute_totals(const std::vector<SpanRecord>& records, double count);
