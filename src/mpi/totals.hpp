// The two totals of one test over all processes: the sum of their rates,
// as ulvane-yelb totals its threads, and the aggregate rate that cluster
// benchmarks report, all the work over the time from the earliest start to
// the latest end.
#pragma once

#include <vector>

#include "mpi/span_record.hpp"
#include "report/process_totals.hpp"

// Whether a span gave a time its rate can be built on: finite readings and
// a positive, finite number of seconds.
bool span_was_timed(const SpanRecord& record);

// The totals of records (one per rank, in rank order) for a test whose
// rate divides count. A process whose span could not be timed is left out
// of both totals and named in left_out, never summed silently. The window
// is never shorter than the longest span counted, so the aggregate never
// exceeds the sum, whatever the clock offsets say.
Totals compute_totals(const std::vector<SpanRecord>& records, double count);
