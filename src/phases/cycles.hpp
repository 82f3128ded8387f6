// The bodies of the benchmark's timed loops. Each holds exactly the calls a
// test measures and nothing else; the phases, the calibration benchmark
// and the comparison's blocks share them so all run the same code. A
// cycle takes a hook that it calls with k = 0 before its first call and
// with k after its k-th: empty (nothing_between) in every timed span, where
// it compiles to nothing, and a clock reading in the latency blocks, so
// that those time the very calls of these bodies.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "common/file_names.hpp"

// The byte that the transfer tests write.
inline constexpr char fill_byte = 0x0B;

// The hook of the timed spans: nothing between the calls.
struct nothing_between {
  void operator()(std::int64_t) const {}
};

// One file life cycle through streams: create (or truncate) for output, open
// for input, close the input, close the output, remove by name.
inline constexpr int stream_cycle_calls = 5;
template <typename Between = nothing_between>
inline void stream_file_cycle(std::ofstream& out, std::ifstream& in, const char* name,
                              Between between = {}) {
  between(0);
  out.open(name, std::ios::out | std::ios::binary);
  between(1);
  in.open(name, std::ios::in | std::ios::binary);
  between(2);
  in.close();
  between(3);
  out.close();
  between(4);
  std::remove(name);
  between(5);
}

// One file life cycle through descriptors. The descriptor goes to fd before
// it is closed, whether or not the open succeeded.
inline constexpr int descriptor_cycle_calls = 3;
template <typename Between = nothing_between>
inline void descriptor_file_cycle(const char* name, int& fd, Between between = {}) {
  between(0);
  fd = open(name, O_RDWR | O_CREAT, 0777);
  between(1);
  close(fd);
  between(2);
  std::remove(name);
  between(3);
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
// formatted anew in every cycle, before the hook's first call: the name is
// no call's part.
template <typename Between = nothing_between>
inline void named_descriptor_file_cycle(char* name, std::size_t size, int n, int& fd,
                                        Between between = {}) {
  std::snprintf(name, size, "%s%d%s", thread_stem, n, thread_extension);
  descriptor_file_cycle(name, fd, between);
}
