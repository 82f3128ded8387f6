// Arithmetic of the totals over processes.
#include "mpi/totals.hpp"

#include <algorithm>
#include <cmath>

// Reduces one record per rank to a summed rate and an aggregate rate. The readiness check filters
// each record first, so a NaN, an infinity or a non-positive duration never reaches the minimum,
// maximum or division in the loop below.
bool span_was_timed(const SpanRecord& r) {
  return std::isfinite(r.start) && std::isfinite(r.end) && std::isfinite(r.spent) &&
         std::isfinite(r.result) && r.spent > 0;
}

Totals compute_totals(const std::vector<SpanRecord>& records, double count) {
  Totals totals;
  double earliest = 0;
  double latest = 0;
  double longest = 0;
  for (std::size_t rank = 0; rank < records.size(); rank++) {
    const SpanRecord& r = records[rank];
    if (!span_was_timed(r)) {
      totals.left_out.push_back(static_cast<std::int32_t>(rank));
      continue;
    }
    earliest = totals.counted == 0 ? r.start : std::min(earliest, r.start);
    latest = totals.counted == 0 ? r.end : std::max(latest, r.end);
    longest = std::max(longest, r.spent);
    totals.sum += r.result;
    totals.clock_uncertainty = std::max(totals.clock_uncertainty, r.clock_uncertainty);
    totals.counted++;
  }
  if (totals.counted > 0) {
    // Spans 10 to 12 and 11 to 14 with count 12 have rates 6 and 4, sum 10; the window is 4, so
    // the aggregate is 2 * 12 / 4 = 6.
    totals.window = std::max(latest - earliest, longest);
    totals.aggregate = totals.counted * count / totals.window;
  }
  return totals;
}
