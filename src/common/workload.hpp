// The fixed work of every test, in one place and one type: the counts its
// loops run and the dividends of its rates. A rate is always this count
// divided by the seconds spent, whatever the calls achieved.
#pragma once

#include <cstdint>

// File life cycles per file-handling test (and per thread).
inline constexpr std::int64_t file_cycles = 524288;
// Bytes of every scratch file, and so of each bulk read and write.
inline constexpr std::int64_t file_length = 8388608;
// Bytes of the second byte-wise pass over the file's second half.
inline constexpr std::int64_t half_length = file_length / 2;
// One-byte accesses of a byte-wise write or read: the file, then its half.
inline constexpr std::int64_t bytewise_accesses = file_length + half_length;

// The counts as the dividends of the rates.
inline constexpr double file_cycles_done = static_cast<double>(file_cycles);
inline constexpr double bytewise_accesses_done = static_cast<double>(bytewise_accesses);
inline constexpr double bulk_bytes_done = static_cast<double>(file_length);
