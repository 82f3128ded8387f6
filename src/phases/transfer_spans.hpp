// The bodies of the transfer spans that every mode runs call for call: the
// single-thread tests, each thread of the parallel region and each process
// of the MPI program call them inside their own timed_span. What one mode
// does differently stays in that mode's span, next to the call, with the
// reason for it.
#pragma once

#include <cstdint>
#include <fstream>
#include <new>

#include "common/workload.hpp"
#include "phases/cycles.hpp"

// The byte-wise write's first pass: the file created (or truncated) and
// written one flushed byte at a time over its whole length.
inline void write_whole_file_bytewise(std::ofstream& out, const char* name) {
  out.open(name, std::ios::out | std::ios::binary);
  for (std::int64_t i = 0; i < file_length; i++) put_flush(out);
}

// The byte-wise write's second pass: back to the start, then to the middle,
// and the second half written again one flushed byte at a time.
inline void write_second_half_bytewise(std::ofstream& out) {
  out.seekp(0);
  out.seekp(half_length);
  for (std::int64_t i = 0; i < half_length; i++) put_flush(out);
}

// The byte-wise read's start: the file opened and the input put at its
// first byte.
inline void open_for_bytewise_read(std::ifstream& in, const char* name) {
  in.open(name, std::ios::in | std::ios::binary);
  in.seekg(0);
}

// The byte-wise read's first pass, from the file's start to its end, stays
// in each mode's own span: each tests its stream before every byte
// (`while (in.good()) get_sync(in, c);`, ending with the read that meets the
// end of the file or with the first that fails), and a stream named there
// (a global, a member) has its state at a place the compiler knows, where a
// reference passed here would have it looked up anew for every byte.

// The byte-wise read's second pass: the end-of-file state cleared, back to
// the start, then to the middle, and the second half read again one
// synchronised byte at a time.
inline void read_second_half_bytewise(std::ifstream& in, char& c) {
  in.clear();
  in.seekg(0);
  in.seekg(half_length);
  for (std::int64_t i = 0; i < half_length; i++) get_sync(in, c);
}

// The bulk read's start: the file opened and its size taken from the
// position at its end (-1 when it could not be opened or sized).
inline void open_and_size(std::ifstream& in, const char* name, std::int64_t& size) {
  in.open(name, std::ios::in | std::ios::binary);
  in.seekg(0, std::ios::end);
  size = in.tellg();
}

// The bulk read's buffer, size bytes, or null when the size is -1 or
// cannot be allocated (whatever replaced the scratch file): nothing is
// read then, and the copy writes nothing.
inline void allocate_buffer(char*& data, std::int64_t size) {
  if (size >= 0) data = new (std::nothrow) char[size];
}

// The bulk read's one read into the buffer, when there is one, and the
// synchronise that follows it.
inline void read_whole_file(std::ifstream& in, char* data, std::int64_t size) {
  if (data != nullptr) in.read(data, size);
  in.sync();
}

// The bulk write: the copy created (or truncated), the buffer written in
// one call when there is one, and flushed.
inline void write_copy(std::ofstream& out, const char* name, const char* data, std::int64_t size) {
  out.open(name, std::ios::out | std::ios::binary);
  if (data != nullptr) out.write(data, size);
  out.flush();
}

// Count-taking forms of the byte-wise passes, for work measured in blocks
// of a chosen length rather than over the whole file: count flushed bytes
// written, or count synchronised bytes read, from wherever the stream
// stands. The fixed-length spans above keep their own loops. The write's
// hook is called with 0 before the first put and flush and with k after
// the k-th, as a cycle's between its calls.
template <typename Between = nothing_between>
inline void write_bytes_bytewise(std::ofstream& out, std::int64_t count, Between between = {}) {
  between(0);
  for (std::int64_t i = 0; i < count; i++) {
    put_flush(out);
    between(i + 1);
  }
}

inline void read_bytes_bytewise(std::ifstream& in, char& c, std::int64_t count) {
  for (std::int64_t i = 0; i < count; i++) get_sync(in, c);
}
