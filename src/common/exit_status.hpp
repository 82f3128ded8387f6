// Exit statuses of both benchmarks. A complete run whose every test
// measured the disk and whose results file was saved returns 0; 1, 2 and 8
// are bits that combine (3, 9, 10, 11); 4 stands alone.
#pragma once

inline constexpr int exit_unmeasured = 1;  // some test's figures do not measure the disk
inline constexpr int exit_not_saved = 2;   // the results file could not be saved completely
inline constexpr int exit_refused = 4;     // refused to start; nothing was changed
// The console report could not be written (ulvane-yelb only: under mpirun
// standard output is the launcher's).
inline constexpr int exit_console_lost = 8;
