// The benchmark's run sequence, from start-up to the exit prompt.
#pragma once

// Exit statuses. A complete run whose every test measured the disk and
// whose results file was saved returns 0; 1, 2 and 8 are bits that combine
// (3, 9, 10, 11); 4 stands alone.
inline constexpr int exit_unmeasured = 1;    // some test's figures do not measure the disk
inline constexpr int exit_not_saved = 2;     // the results file could not be saved completely
inline constexpr int exit_refused = 4;       // refused to start; nothing was changed
inline constexpr int exit_console_lost = 8;  // the console report could not be written

// Runs every phase in its fixed order and returns the exit status.
int run_benchmark();
