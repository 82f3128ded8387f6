// The console's sink and the line that tells of its failure.
#include "report/console_sink.hpp"

#include <cstring>

namespace {
// Puts the stream back on buffer, keeping the error state it had.
void attach(std::ostream& console, std::streambuf* buffer) {
  // Setting a new buffer with rdbuf clears the stream's error bits, so they are read first and put
  // back afterwards. Without this, a console that had already failed would look sound again.
  const std::ios_base::iostate state = console.rdstate();
  console.rdbuf(buffer);
  console.setstate(state);
}
}  // namespace

// inner_ must take the old buffer before attach replaces it, or the sink would forward to itself.
ConsoleSink::ConsoleSink(std::ostream& console) : console_(console), inner_(console.rdbuf()) {
  attach(console_, this);
}

// The stream must outlive the sink, and gets its own buffer back here so that it never points at a
// destroyed one.
ConsoleSink::~ConsoleSink() { attach(console_, inner_); }

ConsoleSink::int_type ConsoleSink::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (listener_ != nullptr) listener_->before_output();
  const int_type put = inner_->sputc(traits_type::to_char_type(c));
  if (traits_type::eq_int_type(put, traits_type::eof())) error_.note_errno();
  return put;
}

std::streamsize ConsoleSink::xsputn(const char* text, std::streamsize count) {
  if (listener_ != nullptr) listener_->before_output();
  const std::streamsize put = inner_->sputn(text, count);
  // A short write counts as a failure.
  if (put < count) error_.note_errno();
  return put;
}

int ConsoleSink::sync() {
  const int synced = inner_->pubsync();
  // The error is noted before the listener runs, since its own calls could change errno.
  if (synced != 0) error_.note_errno();
  if (listener_ != nullptr) listener_->after_flush();
  return synced;
}

void print_console_lost(std::ostream& err, int error) {
  err << "ulvane-yelb: the console report could not be written: " << std::strerror(error)
      << std::endl;
}
