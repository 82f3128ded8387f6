// The first error a stream met. A stream that fails once usually goes on
// failing, and the errno worth telling is the one of the first failure;
// the console and the results files of both programs keep theirs this way.
#pragma once

#include <cerrno>
#include <ios>

class first_error {
 public:
  // Keeps error unless an error is kept already.
  void note(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
  }
  // Keeps the errno the failing call just left (EIO when it left none).
  void note_errno() { note(errno); }
  // Keeps the errno of a stream that is no longer good.
  void note_state(const std::ios& stream) {
    if (!stream.good()) note_errno();
  }
  // The errno kept, or 0 while nothing failed.
  int value() const { return error_; }
  bool failed() const { return error_ != 0; }

 private:
  int error_ = 0;
};
