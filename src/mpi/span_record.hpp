// What one process measured in one timed span, as it travels to process 0:
// the span's start and end on process 0's clock, the seconds it spent on
// its own clock, its rate and how its work went.
#pragma once

#include "common/tests.hpp"

struct SpanRecord {
  double start = 0;  // own clock reading + the offset to process 0's clock
  double end = 0;
  double spent = 0;   // end - start on the process's own clock
  double result = 0;  // the test's fixed count / spent
  test_outcome outcome = outcome_measured;
  // How far the offset to process 0's clock may be off (half the shortest
  // round trip that measured it); 0 on process 0.
  double clock_uncertainty = 0;
};

// The six timed spans, in the order every process runs them.
inline constexpr test_id span_order[test_count] = {
    test_stream_files,  test_descriptor_files, test_bytewise_write,
    test_bytewise_read, test_bulk_read,        test_bulk_write,
};
