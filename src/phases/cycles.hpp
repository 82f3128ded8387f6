// The bodies of the benchmark's timed loops. Each holds exactly the calls a
// test measures and nothing else; the phases and the calibration benchmark
// share them so both run the same code.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>

#include "common/file_names.hpp"

// The byte that the transfer tests write.
inline constexpr char fill_byte = 0x0B;

// One file life cycle through streams: create (or truncate) for output, open
// for input, close the input, close the output, remove by name.
inline void stream_file_cycle(std::ofstream& out, std::ifstream& in, const char* name) {
  out.open(name, std::ios::out | std::ios::binary);
  in.open(name, std::ios::in | std::ios::binary);
  in.close();
  out.close();
  std::remove(name);
}

// One file life cycle through descriptors. The descriptor goes to fd before
// it is closed, whether or not the open succeeded.
inline void descriptor_file_cycle(const char* name, int& fd) {
  fd = open(name, O_RDWR | O_CREAT, 0777);
  close(fd);
  std::remove(name);
}

// One byte written and handed to the operating system at once.
inline void put_flush(std::ofstream& out) {
  out.put(fill_byte);
  out.flush();
}

// One byte read, followed by a synchronise of the input stream.
inline void get_sync(std::ifstream& in, char& c) {
  in.get(c);
  in.sync();
}

// One descriptor life cycle of a thread's own scratch file, whose name is
// formatted anew in every cycle.
inline void named_descriptor_file_cycle(char* name, std::size_t size, int n, int& fd) {
  std::snprintf(name, size, "%s%d%s", thread_stem, n, thread_extension);
  descriptor_file_cycle(name, fd);
}
