// Whether the console report reached standard output. A console that
// cannot be written (a full disk, /dev/full, a closed pipe with SIGPIPE
// ignored) loses every line silently unless someone looks.
#pragma once

#include <ostream>
#include <streambuf>

// While it lives, sits between the console stream and its own buffer:
// passes every character and flush through unchanged and keeps the error
// of the first one that failed. Only one thread writes the console at a
// time, as every report block does.
class ConsoleWatch : public std::streambuf {
 public:
  explicit ConsoleWatch(std::ostream& console);
  ~ConsoleWatch() override;
  ConsoleWatch(const ConsoleWatch&) = delete;
  ConsoleWatch& operator=(const ConsoleWatch&) = delete;

  // The errno of the first failed write or flush, or 0.
  int error() const;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void note_failure();

  std::ostream& console_;
  std::streambuf* inner_;
  int error_ = 0;
};

// The console report could not be written; error is an errno value.
void print_console_lost(std::ostream& err, int error);
