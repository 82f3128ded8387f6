// The text of the live status line that standard error shows on a terminal
// while a test runs, and the control sequences that draw and erase it
// (the comparison program's progress line erases itself with the same
// sequence). Its readers: tests/unit/status_line_test.cpp and the
// pseudo-terminal runs of tests/e2e/terminal_test.cpp and
// tests/mpi/terminal_test.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "status/progress.hpp"

// Carriage return and erase-to-end-of-line: the sequence that removes the
// line and leaves the cursor at the start of the empty row.
inline constexpr const char* status_erase_sequence = "\r\033[K";

// The line for this progress, e.g. "Power of Handling Files -- Lower,
// single thread, 12 s in test, 40 s in all" or "Low writing and reading
// speeds, 4 threads, 9 s in test, 131 s in all, 3 of 4 done writing, 1 of
// 4 done reading"; of the MPI program's process 0, "Low writing and
// reading speeds: write, process 0 only, 12 s in test, 40 s in all" or
// "Power of Handling Files -- Lower, 3 processes, 9 s in test, 131 s in
// all, process 0 done, waiting for the others". Cut to fit columns (so a
// terminal of that many columns never wraps it). Empty when no test is
// running.
std::string status_line_text(const progress_snapshot& progress, double seconds_in_test,
                             double seconds_since_start, std::size_t columns);

// What is written to draw that text over the current row: carriage return,
// the text, erase to the end of the row. Empty text draws nothing.
std::string status_line_drawing(const std::string& text);
