// The timed spans of the MPI benchmark: the same calls and fixed counts as
// the single-thread tests, timed by the same helper.
#include "mpi/spans.hpp"

#include "common/workload.hpp"
#include "mpi/rank_files.hpp"
#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/timed_span.hpp"
#include "phases/transfer_spans.hpp"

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
    write_whole_file_bytewise(f.out, f.scratch.c_str());
    write_second_half_bytewise(f.out);
  });
  r.outcome = bytewise_write_outcome(f.out);
  f.out.close();
}

// The file to its end, then its second half again, one synchronised byte
// at a time.
void bytewise_read(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bytewise_accesses_done, [&] {
    open_for_bytewise_read(f.in, f.scratch.c_str());
    // Nothing is printed inside a process's span: only process 0 prints,
    // once every process's outcome is gathered.
    if (f.in.is_open()) {
      while (f.in.good()) get_sync(f.in, f.byte);
    }
    read_second_half_bytewise(f.in, f.byte);
  });
  r.outcome = bytewise_read_outcome(f.in);
  f.in.close();
}

// The whole file with one read. A file that cannot be opened or sized (the
// end position reads -1) or a buffer that cannot be had leaves no data.
void bulk_read(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bulk_bytes_done, [&] {
    open_and_size(f.in, f.scratch.c_str(), f.size);
    f.in.seekg(0);
    allocate_buffer(f.data, f.size);
    read_whole_file(f.in, f.data, f.size);
  });
  r.outcome = bulk_read_outcome(f.in, f.size, file_length, f.data != nullptr);
  f.in.close();
}

// The copy with one write, then the buffer is released.
void bulk_write(ProcessFiles& f, SpanRecord& r) {
  timed_span(r.start, r.end, r.spent, r.result, bulk_bytes_done,
             [&] { write_copy(f.out, f.copy.c_str(), f.data, f.size); });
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
