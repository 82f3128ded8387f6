// The six tests' steps of a rate block. Each block opens, rewinds and
// closes outside its timed span, before it and after it; inside the span
// run the shared bodies of src/phases alone, counted as the benchmark
// counts.
#include "engine/test_steps.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "common/workload.hpp"
#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/timed_span.hpp"
#include "phases/transfer_spans.hpp"

namespace engine::steps {

namespace {

// Writes the scratch file at its full length with one write, untimed.
bool make_full_file(const char* name, const char* data) {
  std::ofstream file(name, std::ios::out | std::ios::binary | std::ios::trunc);
  file.write(data, file_length);
  file.close();
  return !file.fail();
}

// The untimed steps as a failed block's message names them.
constexpr const char* open_before = "the untimed open before the block";
constexpr const char* rewrite_before = "the untimed rewrite of the file to read before the block";
constexpr const char* remove_before = "the untimed remove before the block";
constexpr const char* remove_after = "the untimed remove after the block";

// An untimed step failed: the worker keeps which, what went wrong and
// errno's value (0: not known) for the message; the outcome is returned.
test_outcome step_failed(Worker& w, const char* step, test_outcome outcome, std::string what,
                         int error) {
  w.failure = {step, std::move(what), error};
  return outcome;
}

// The copy could not be removed: errno as remove left it.
test_outcome copy_not_removed(Worker& w, const char* step) {
  return step_failed(w, step, outcome_not_run, std::string(w.copy) + " could not be removed",
                     errno);
}

// work() in a timed span whose rate is done / seconds.
template <typename Work>
BlockTiming timed(double done, Work&& work) {
  BlockTiming t;
  timed_span(t.start, t.end, t.seconds, t.rate, done, work);
  return t;
}

}  // namespace

bool make_file_to_read(Worker& w) {
  return w.buffer != nullptr && make_full_file(w.name, w.buffer.get());
}

test_outcome open_bytewise_write(Worker& w) {
  w.out.open(w.name, std::ios::out | std::ios::binary);
  if (!w.out.is_open()) {
    return step_failed(w, open_before, outcome_not_opened, outcome_text(outcome_not_opened), errno);
  }
  return outcome_measured;
}

test_outcome open_bytewise_read(Worker& w) {
  open_for_bytewise_read(w.in, w.name);
  if (!w.in.is_open()) {
    return step_failed(w, open_before, outcome_not_opened, outcome_text(outcome_not_opened), errno);
  }
  return outcome_measured;
}

test_outcome write_and_open_bulk_read(Worker& w) {
  // The file is written anew before every read, untimed, so that where
  // the kernel put one copy of it is not a property of its directory for
  // the whole comparison but varies from round to round.
  // errno cleared first: a short write leaves it as it was.
  errno = 0;
  if (!make_full_file(w.name, w.buffer.get())) {
    return step_failed(w, rewrite_before, outcome_write_failed, outcome_text(outcome_write_failed),
                       errno);
  }
  open_and_size(w.in, w.name, w.size);
  w.in.seekg(0);
  if (!w.in.is_open()) {
    return step_failed(w, open_before, outcome_not_opened, outcome_text(outcome_not_opened), errno);
  }
  if (w.size != file_length) {
    return step_failed(w, open_before, outcome_wrong_size, outcome_text(outcome_wrong_size), 0);
  }
  return outcome_measured;
}

test_outcome remove_copy_before_write(Worker& w) {
  // Each write creates its copy anew, as the benchmark's one write does;
  // a copy a failed block left behind goes first. There is none as a
  // round begins; any failure but that is the block's.
  if (std::remove(w.copy) != 0 && errno != ENOENT) return copy_not_removed(w, remove_before);
  return outcome_measured;
}

BlockTiming time_stream_files(Worker& w, std::int64_t count) {
  return timed(static_cast<double>(count), [&] {
    for (std::int64_t i = 0; i < count; i++) stream_file_cycle(w.out, w.in, w.name);
  });
}

BlockTiming time_descriptor_files(Worker& w, std::int64_t count) {
  const double done = static_cast<double>(count);
  if (w.thread < 0) {
    return timed(done, [&] {
      for (std::int64_t i = 0; i < count; i++) descriptor_file_cycle(w.name, w.fd);
    });
  }
  // A thread of the benchmark's team formats its name in every cycle.
  return timed(done, [&] {
    for (std::int64_t i = 0; i < count; i++)
      named_descriptor_file_cycle(w.name, sizeof w.name, w.thread, w.fd);
  });
}

BlockTiming time_bytewise_write(Worker& w, std::int64_t count) {
  return timed(static_cast<double>(count), [&] { write_bytes_bytewise(w.out, count); });
}

BlockTiming time_bytewise_read(Worker& w, std::int64_t count) {
  // The byte goes to a local, as in the benchmark's spans: a member of
  // the worker could share memory with the stream for all the compiler
  // knows, and the stream's state would be loaded anew for every byte.
  char c = 0;
  const BlockTiming t =
      timed(static_cast<double>(count), [&] { read_bytes_bytewise(w.in, c, count); });
  w.byte = c;
  return t;
}

BlockTiming time_bulk_read(Worker& w, std::int64_t) {
  return timed(bulk_bytes_done, [&] { read_whole_file(w.in, w.buffer.get(), w.size); });
}

BlockTiming time_bulk_write(Worker& w, std::int64_t) {
  return timed(bulk_bytes_done, [&] { write_copy(w.out, w.copy, w.buffer.get(), file_length); });
}

test_outcome stream_files_outcome(Worker& w) { return stream_cycles_outcome(w.out, w.in); }

test_outcome descriptor_files_outcome(Worker& w) { return descriptor_cycles_outcome(w.fd); }

test_outcome close_bytewise_write(Worker& w) {
  const test_outcome outcome = bytewise_write_outcome(w.out);
  w.out.close();
  return outcome;
}

test_outcome close_bytewise_read(Worker& w) {
  const test_outcome outcome = bytewise_read_outcome(w.in);
  w.in.close();
  return outcome;
}

test_outcome close_bulk_read(Worker& w) {
  const test_outcome outcome = bulk_read_outcome(w.in, w.size, file_length, w.buffer != nullptr);
  w.in.close();
  return outcome;
}

test_outcome close_bulk_write(Worker& w) {
  const test_outcome outcome = bulk_write_outcome(w.out, w.buffer != nullptr);
  w.out.close();
  // The copy goes at once, so that every write starts as the others do:
  // with no copy of its own directory left standing. Removed only by the
  // next block in the same directory, it gave back pages just before the
  // second of two blocks in a row (A B B A), which then ran several per
  // cent faster than its first. A copy the write made and that stays is
  // the block's failure; a failed write's is told as that.
  if (std::remove(w.copy) != 0 && outcome == outcome_measured) {
    return copy_not_removed(w, remove_after);
  }
  return outcome;
}

}  // namespace engine::steps
