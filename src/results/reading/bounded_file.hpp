// Reads a whole file that came from outside, as text, only when it is a
// regular file no larger than a bound: opening never waits on a FIFO, and
// nothing larger than the bound (plus one read's worth) is kept in memory.
#pragma once

#include <cstddef>
#include <string>

namespace results {

struct BoundedFile {
  enum class Failure {
    none,         // text holds the whole file
    open,         // it could not be opened (error tells why)
    status,       // fstat failed (error tells why)
    directory,    // it is a directory
    not_regular,  // a device, a FIFO, a socket
    read,         // a read failed (error tells why)
    too_large,    // it is larger than the bound
  };
  Failure failure = Failure::none;
  int error = 0;  // errno, for open, status and read
  std::string text;
};

enum class Links { follow, refuse };

// The file's text, or why there is none. With Links::refuse a symbolic
// link at path fails to open (ELOOP) instead of being followed.
BoundedFile read_bounded_file(const std::string& path, std::size_t max_bytes, Links links);

}  // namespace results
