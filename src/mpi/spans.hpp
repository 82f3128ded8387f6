// The six timed spans of one process, each made of the benchmark's own loop
// bodies over the process's own files. Nothing of MPI runs inside them.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "mpi/span_record.hpp"

// A process's files and the streams, descriptor and buffer its spans use.
struct ProcessFiles {
  explicit ProcessFiles(std::int32_t rank);
  ~ProcessFiles();
  ProcessFiles(const ProcessFiles&) = delete;
  ProcessFiles& operator=(const ProcessFiles&) = delete;

  std::string scratch;  // the cycles' name and the byte-wise file
  std::string copy;     // the bulk write's copy
  std::ofstream cycle_out;
  std::ifstream cycle_in;
  std::ofstream out;
  std::ifstream in;
  int fd = -1;
  char byte = 0;
  char* data = nullptr;  // the bulk read's buffer, held until the bulk write
  std::int64_t size = -1;
};

// Runs the timed span of test on files, then reads how its work went.
// Spans run in span_order: the byte-wise write leaves the file that the
// byte-wise read and the bulk read read; the bulk read leaves the buffer
// that the bulk write writes and releases.
SpanRecord run_span(test_id test, ProcessFiles& files);
