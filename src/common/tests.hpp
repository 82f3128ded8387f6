// The names both benchmarks give their six tests and the outcomes of a
// test's work, with no state attached: every user of the words includes
// this alone.
#pragma once

#include <cstdint>

// The six timed tests, in the order the report runs them.
enum test_id : std::uint8_t {
  test_stream_files,
  test_descriptor_files,
  test_bytewise_write,
  test_bytewise_read,
  test_bulk_read,
  test_bulk_write,
  test_count
};

// How a test's work went, checked from its streams and descriptors after
// its timed span. Anything but outcome_measured means the figures, still
// computed from the fixed counts, do not measure the disk.
enum test_outcome : std::uint8_t {
  outcome_not_run,       // nothing ran the test in this slot (the zeroed start)
  outcome_measured,      // every call the checks can see succeeded
  outcome_not_opened,    // the file could not be created or opened
  outcome_write_failed,  // a write failed or came up short
  outcome_read_failed,   // a read failed or came up short
  outcome_wrong_size,    // the file to read did not hold the full file length
  outcome_no_data,       // nothing to write: the bulk read before it got no data
  outcome_no_memory,     // the bulk read's buffer could not be allocated
  outcome_count
};
