// Exit statuses of both benchmarks. A complete run whose every test
// measured the disk and whose results file was saved returns 0; the first
// two may combine (3).
#pragma once

inline constexpr int exit_unmeasured = 1;  // some test's figures do not measure the disk
inline constexpr int exit_not_saved = 2;   // the results file could not be saved completely
inline constexpr int exit_refused = 4;     // refused to start; nothing was changed
