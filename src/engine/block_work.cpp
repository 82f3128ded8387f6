// Each block opens, rewinds and closes outside its timed span, in
// ready_block before it and finish_block after it; inside timed_block run
// the shared bodies of src/phases alone, counted as the benchmark counts.
#include "engine/block_work.hpp"

#include <cstdio>
#include <cstring>
#include <limits>

#include "common/file_names.hpp"
#include "common/workload.hpp"
#include "phases/cycles.hpp"
#include "phases/outcome.hpp"
#include "phases/timed_span.hpp"
#include "phases/transfer_spans.hpp"

namespace engine {

namespace {

// Writes the scratch file at its full length with one write, untimed.
bool make_full_file(const char* name, const char* data) {
  std::ofstream file(name, std::ios::out | std::ios::binary | std::ios::trunc);
  file.write(data, file_length);
  file.close();
  return !file.fail();
}

}  // namespace

bool needs_buffer(test_id test) {
  return test == test_bytewise_read || test == test_bulk_read || test == test_bulk_write;
}

std::shared_ptr<char[]> make_fill_buffer() {
  // Filled once below, so not value-initialised first.
  std::shared_ptr<char[]> buffer(new char[static_cast<std::size_t>(file_length)]);
  std::memset(buffer.get(), fill_byte, static_cast<std::size_t>(file_length));
  return buffer;
}

Worker::Worker(int thread_number) : thread(thread_number) {
  if (thread < 0) {
    std::snprintf(name, sizeof name, "%s", scratch_name);
    std::snprintf(copy, sizeof copy, "%s", copy_name);
  } else {
    std::snprintf(name, sizeof name, "%s%d%s", thread_stem, thread, thread_extension);
    std::snprintf(copy, sizeof copy, "%s%d", thread_stem, thread);
  }
}

bool prepare(Worker& worker, test_id test) {
  // The bulk read writes its file anew before every block itself.
  if (test != test_bytewise_read) return true;
  return worker.buffer != nullptr && make_full_file(worker.name, worker.buffer.get());
}

test_outcome ready_block(Worker& w, test_id test) {
  switch (test) {
    case test_bytewise_write:
      w.out.open(w.name, std::ios::out | std::ios::binary);
      break;
    case test_bytewise_read:
      open_for_bytewise_read(w.in, w.name);
      break;
    case test_bulk_read:
      // The file is written anew before every read, untimed, so that where
      // the kernel put one copy of it is not a property of its directory
      // for the whole comparison but varies from round to round.
      if (!make_full_file(w.name, w.buffer.get())) return outcome_write_failed;
      open_and_size(w.in, w.name, w.size);
      w.in.seekg(0);
      break;
    case test_bulk_write:
      // Each write creates its copy anew, as the benchmark's one write
      // does; a copy a failed block left behind goes first.
      std::remove(w.copy);
      break;
    default:
      break;
  }
  return outcome_measured;
}

BlockTiming timed_block(Worker& w, test_id test, std::int64_t count) {
  BlockTiming t;
  double start = 0, end = 0;
  const double done = static_cast<double>(count);
  switch (test) {
    case test_stream_files:
      timed_span(start, end, t.seconds, t.rate, done, [&] {
        for (std::int64_t i = 0; i < count; i++) stream_file_cycle(w.out, w.in, w.name);
      });
      break;
    case test_descriptor_files:
      if (w.thread < 0) {
        timed_span(start, end, t.seconds, t.rate, done, [&] {
          for (std::int64_t i = 0; i < count; i++) descriptor_file_cycle(w.name, w.fd);
        });
      } else {
        // A thread of the benchmark's team formats its name in every cycle.
        timed_span(start, end, t.seconds, t.rate, done, [&] {
          for (std::int64_t i = 0; i < count; i++)
            named_descriptor_file_cycle(w.name, sizeof w.name, w.thread, w.fd);
        });
      }
      break;
    case test_bytewise_write:
      timed_span(start, end, t.seconds, t.rate, done, [&] { write_bytes_bytewise(w.out, count); });
      break;
    case test_bytewise_read: {
      // The byte goes to a local, as in the benchmark's spans: a member
      // of the worker could share memory with the stream for all the
      // compiler knows, and the stream's state would be loaded anew for
      // every byte.
      char c = 0;
      timed_span(start, end, t.seconds, t.rate, done, [&] { read_bytes_bytewise(w.in, c, count); });
      w.byte = c;
      break;
    }
    case test_bulk_read:
      timed_span(start, end, t.seconds, t.rate, bulk_bytes_done,
                 [&] { read_whole_file(w.in, w.buffer.get(), w.size); });
      break;
    case test_bulk_write:
      timed_span(start, end, t.seconds, t.rate, bulk_bytes_done,
                 [&] { write_copy(w.out, w.copy, w.buffer.get(), file_length); });
      break;
    default:
      break;
  }
  return t;
}

void finish_block(Worker& w, test_id test, BlockTiming& t) {
  switch (test) {
    case test_stream_files:
      t.outcome = stream_cycles_outcome(w.out, w.in);
      break;
    case test_descriptor_files:
      t.outcome = descriptor_cycles_outcome(w.fd);
      break;
    case test_bytewise_write:
      t.outcome = bytewise_write_outcome(w.out);
      w.out.close();
      break;
    case test_bytewise_read:
      t.outcome = bytewise_read_outcome(w.in);
      w.in.close();
      break;
    case test_bulk_read:
      t.outcome = bulk_read_outcome(w.in, w.size, file_length, w.buffer != nullptr);
      w.in.close();
      break;
    case test_bulk_write:
      t.outcome = bulk_write_outcome(w.out, w.buffer != nullptr);
      w.out.close();
      // The copy goes at once, so that every write starts as the others
      // do: with no copy of its own directory left standing. Removed only
      // by the next block in the same directory, it gave back pages just
      // before the second of two blocks in a row (A B B A), which then ran
      // several per cent faster than its first.
      std::remove(w.copy);
      break;
    default:
      break;
  }
  w.out_failed = w.out.fail();
  w.in_failed = w.in.fail();
  w.in.clear();
  w.out.clear();
}

BlockTiming run_block(Worker& w, test_id test, std::int64_t count) {
  if (const test_outcome ready = ready_block(w, test); ready != outcome_measured) {
    BlockTiming failed;
    failed.outcome = ready;
    return failed;
  }
  BlockTiming t = timed_block(w, test, count);
  finish_block(w, test, t);
  return t;
}

void tidy(Worker& worker, test_id test) {
  if (worker.out.is_open()) worker.out.close();
  if (worker.in.is_open()) worker.in.close();
  worker.out.clear();
  worker.in.clear();
  std::remove(worker.name);
  if (test == test_bulk_write) std::remove(worker.copy);
}

std::int64_t largest_count(test_id test) {
  switch (test) {
    case test_bytewise_write:
    case test_bytewise_read:
      return file_length;
    case test_bulk_read:
    case test_bulk_write:
      return file_length;
    default:
      return std::numeric_limits<std::int32_t>::max();
  }
}

const char* outcome_text(test_outcome outcome) {
  switch (outcome) {
    case outcome_not_opened:
      return "a file could not be created or opened";
    case outcome_write_failed:
      return "a write failed or came up short";
    case outcome_read_failed:
      return "a read failed or came up short";
    case outcome_wrong_size:
      return "the file to read did not hold its full length";
    case outcome_no_data:
      return "there was nothing to write";
    case outcome_no_memory:
      return "the read's buffer could not be allocated";
    default:
      return "its calls failed";
  }
}

}  // namespace engine
