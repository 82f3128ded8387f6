// Standard output's one sink. Everything the console report writes passes
// through it: it keeps the first write that failed (a full disk, /dev/full,
// a closed pipe with SIGPIPE ignored lose every line silently unless
// someone looks), and it tells one listener before any byte goes out and
// after each flush, so that a line drawn on the same terminal (the live
// status line) can erase itself first.
#pragma once

#include <ostream>
#include <streambuf>

#include "common/first_error.hpp"

// Told of the console's output; both calls come from the thread writing.
class console_listener {
 public:
  virtual void before_output() = 0;  // a byte is about to go out
  virtual void after_flush() = 0;    // the line written so far has been flushed
 protected:
  ~console_listener() = default;
};

// While it lives, sits between the console stream and its own buffer:
// passes every character and flush through unchanged and unbuffered. Only
// one thread writes the console at a time, as every report block does.
class ConsoleSink : public std::streambuf {
 public:
  explicit ConsoleSink(std::ostream& console);
  ~ConsoleSink() override;
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;

  // The one listener, or none (nullptr).
  void listen(console_listener* listener) { listener_ = listener; }
  // The errno of the first failed write or flush, or 0.
  int error() const { return error_.value(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& console_;
  std::streambuf* inner_;
  console_listener* listener_ = nullptr;
  first_error error_;
};

// The console report could not be written; error is an errno value.
void print_console_lost(std::ostream& err, int error);
