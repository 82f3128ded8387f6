// The live status line: while the tests run, a child process redraws one
// line on standard error, when that is a terminal (or on the terminal it
// reaches through a launcher, status/status_terminal.hpp), at most once a
// second and only once a test has run for 2 s. It reads nothing but the
// progress words; every write to the console first erases the line, so
// the report on standard output is never touched by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "report/console_sink.hpp"
#include "status/status_terminal.hpp"

// Whether the line is wanted: standard error reaches a terminal, the setting
// (ULVANE_YELB_STATUS) is not "0" and the terminal (TERM) is not "dumb",
// which could not erase it.
bool status_line_wanted(bool stderr_is_terminal, const char* setting, const char* term);

// The columns of the terminal on fd (TIOCGWINSZ), 80 when it cannot tell.
std::size_t terminal_columns(int fd);

// The status line's process, and the console's listener that erases the
// line before any output, from construction to stop(); nothing happens
// when the line is not wanted.
class status_display {
 public:
  // The line on standard error, when that is a terminal.
  explicit status_display(ConsoleSink& console);
  // The line on the terminal where, when there is one.
  status_display(ConsoleSink& console, std::optional<status_terminal> where);
  ~status_display();
  status_display(const status_display&) = delete;
  status_display& operator=(const status_display&) = delete;

  // Ends the child, erases the line and stops listening to the console.
  // Safe to call more than once.
  void stop();

 private:
  struct running;
  std::unique_ptr<running> running_;
};
