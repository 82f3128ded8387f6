// The console's watch and the line that tells of its failure.
#include "report/console_watch.hpp"

#include <cerrno>
#include <cstring>

ConsoleWatch::ConsoleWatch(std::ostream& console)
    : console_(console), inner_(console.rdbuf(this)) {}

ConsoleWatch::~ConsoleWatch() { console_.rdbuf(inner_); }

int ConsoleWatch::error() const { return error_; }

ConsoleWatch::int_type ConsoleWatch::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const int_type put = inner_->sputc(traits_type::to_char_type(c));
  if (traits_type::eq_int_type(put, traits_type::eof())) note_failure();
  return put;
}

std::streamsize ConsoleWatch::xsputn(const char* text, std::streamsize count) {
  const std::streamsize put = inner_->sputn(text, count);
  if (put < count) note_failure();
  return put;
}

int ConsoleWatch::sync() {
  const int synced = inner_->pubsync();
  if (synced != 0) note_failure();
  return synced;
}

// The call that failed left its errno; a failure without one is an I/O error.
void ConsoleWatch::note_failure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void print_console_lost(std::ostream& err, int error) {
  err << "ulvane-yelb: the console report could not be written: " << std::strerror(error)
      << std::endl;
}
