// The timed spans of the MPI benchmark: the same calls and fixed counts as
// the single-thread tests, timed by the same helper.
#include "mpi/spans.hpp"

#include <new>

#include "common/workload.hpp"
#include "mpi/rank_files.hpp"
#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/timed_span.hpp"

namespace {

void stream_files(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, file_cycles_done, [&] {
    for (std::int64_t i = 0; i < file_cycles; i++)
      stream_file_cycle(f.cycle_out, f.cycle_in, f.scratch.c_str());
  });
  r.outcome = stream_cycles_outcome(f.cycle_out, f.cycle_in);
}

void descriptor_files(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, file_cycles_done, [&] {
    for (std::int64_t i = 0; i < file_cycles; i++) descriptor_file_cycle(f.scratch.c_str(), f.fd);
  });
  r.outcome = descriptor_cycles_outcome(f.fd);
}

// The file, then its second half again, one flushed byte at a time.
void bytewise_write(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bytewise_accesses_done, [&] {
    f.out.open(f.scratch, std::ios::out | std::ios::binary);
    for (std::int64_t i = 0; i < file_length; i++) put_flush(f.out);
    f.out.seekp(0);
    f.out.seekp(half_length);
    for (std::int64_t i = 0; i < half_length; i++) put_flush(f.out);
  });
  r.outcome = bytewise_write_outcome(f.out);
  f.out.close();
}

// The file to its end, then its second half again, one synchronised byte
// at a time. The first pass ends with the read that meets the end of the
// file or with the first that fails; an unopened file skips it.
void bytewise_read(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bytewise_accesses_done, [&] {
    f.in.open(f.scratch, std::ios::in | std::ios::binary);
    f.in.seekg(0);
    if (f.in.is_open()) {
      while (f.in.good()) get_sync(f.in, f.byte);
    }
    f.in.clear();
    f.in.seekg(0);
    f.in.seekg(half_length);
    for (std::int64_t i = 0; i < half_length; i++) get_sync(f.in, f.byte);
  });
  r.outcome = bytewise_read_outcome(f.in);
  f.in.close();
}

// The whole file with one read. A file that cannot be opened or sized (the
// end position reads -1) or a buffer that cannot be had leaves no data.
void bulk_read(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bulk_bytes_done, [&] {
    f.in.open(f.scratch, std::ios::in | std::ios::binary);
    f.in.seekg(0, std::ios::end);
    f.size = f.in.tellg();
    f.in.seekg(0);
    if (f.size >= 0) {
      f.data = new (std::nothrow) char[f.size];
      if (f.data != nullptr) f.in.read(f.data, f.size);
    }
    f.in.sync();
  });
  r.outcome = bulk_read_outcome(f.in, f.size, file_length, f.data != nullptr);
  f.in.close();
}

// The copy with one write, then the buffer is released.
void bulk_write(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bulk_bytes_done, [&] {
    f.out.open(f.copy, std::ios::out | std::ios::binary);
    if (f.data != nullptr) f.out.write(f.data, f.size);
    f.out.flush();
  });
  r.outcome = bulk_write_outcome(f.out, f.data != nullptr);
  f.out.close();
  delete[] f.data;
  f.data = nullptr;
  f.size = -1;
}

// Each test's span, indexed by the test. The choice is made here, before
// the span's clock is read.
using Span = void (*)(ProcessFiles&, SpanRecord&);
constexpr Span spans[test_count] = {stream_files,  descriptor_files, bytewise_write,
                                    bytewise_read, bulk_read,        bulk_write};

}  // namespace

ProcessFiles::ProcessFiles(std::int32_t rank)
    : scratch(rank_scratch_name(rank)), copy(rank_copy_name(rank)) {}

ProcessFiles::~ProcessFiles() { delete[] data; }

SpanRecord run_span(test_id test, ProcessFiles& files) {
  SpanRecord record;
  if (test < test_count) spans[test](files, record);
  return record;
}
