// How a test's work went, read from its streams and descriptors once its
// timed span has ended. Nothing here runs inside a timed loop: each check
// looks only at state the calls already left behind (stream flags, the
// descriptor of the last open, the size the bulk read found).
#pragma once

#include <cstdint>
#include <fstream>

#include "common/tests.hpp"

// File cycles through streams: the last cycle's opens and closes left their
// flags (a successful open clears them).
inline test_outcome stream_cycles_outcome(const std::ofstream& out, const std::ifstream& in) {
  return out.fail() || in.fail() ? outcome_not_opened : outcome_measured;
}

// File cycles through descriptors: the last open's descriptor.
inline test_outcome descriptor_cycles_outcome(int fd) {
  return fd < 0 ? outcome_not_opened : outcome_measured;
}

// Byte-wise write: a failed put or flush leaves its flag set for good.
inline test_outcome bytewise_write_outcome(const std::ofstream& out) {
  if (!out.is_open()) return outcome_not_opened;
  return out.fail() ? outcome_write_failed : outcome_measured;
}

// Byte-wise read: the second pass reads the file's last 4194304 bytes, so a
// short file or a failed read leaves the stream not good.
inline test_outcome bytewise_read_outcome(const std::ifstream& in) {
  if (!in.is_open()) return outcome_not_opened;
  return in.good() ? outcome_measured : outcome_read_failed;
}

// Bulk read: the size the end position gave, whether its buffer could be
// allocated, and the read's flags.
inline test_outcome bulk_read_outcome(const std::ifstream& in, std::int64_t size,
                                      std::int64_t expected, bool allocated) {
  if (!in.is_open()) return outcome_not_opened;
  if (size != expected) return outcome_wrong_size;
  if (!allocated) return outcome_no_memory;
  return in.fail() ? outcome_read_failed : outcome_measured;
}

// Bulk write: whether there was anything to write, and the write's flags.
inline test_outcome bulk_write_outcome(const std::ofstream& out, bool had_data) {
  if (!out.is_open()) return outcome_not_opened;
  if (!had_data) return outcome_no_data;
  return out.fail() ? outcome_write_failed : outcome_measured;
}
