// Where the live status line is drawn: the terminal on this process's
// standard error, or, when a launcher forwards this process's standard
// error through a pipe, the terminal on the launcher's own. Open MPI's
// mpirun does so for every process it starts on its host: their standard
// error is never a terminal, though what they write there reaches one.
#pragma once

#include <sys/types.h>

#include <optional>

// The process whose standard error is the terminal the line is drawn on.
struct status_terminal {
  pid_t process = 0;
};

// This process's standard error, when it is a terminal.
std::optional<status_terminal> terminal_on_standard_error();

// The terminal this process's standard error reaches: its own standard
// error when that is a terminal; else, when it is a pipe whose reading end
// the parent process holds (the launcher that forwards it), the parent's
// standard error when that is a terminal. Nothing when it reaches a file,
// another program, or a launcher whose standard error is no terminal.
std::optional<status_terminal> terminal_standard_error_reaches();

// A new write-only, non-blocking description of that terminal, never made
// the controlling terminal; -1 when it cannot be opened.
int open_status_terminal(const status_terminal& where);
