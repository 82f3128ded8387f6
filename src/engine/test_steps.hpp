// Each test's own steps in a rate block, which its row in test_rows.hpp
// points at: the preparation in a round's directory, the untimed work
// before the timed span and after it, and the timed span itself, which
// holds the benchmark's loop body alone, timed as the benchmark times it.
#pragma once

#include <cstdint>

#include "common/tests.hpp"
#include "engine/block_work.hpp"

namespace engine::steps {

// Preparation: the scratch file written at its full length, untimed, for
// the byte-wise read. False when it could not be made.
bool make_file_to_read(Worker& w);

// Before the span: the file opened, written anew or removed; anything
// but outcome_measured means the block cannot run.
test_outcome open_bytewise_write(Worker& w);
test_outcome open_bytewise_read(Worker& w);
test_outcome write_and_open_bulk_read(Worker& w);
test_outcome remove_copy_before_write(Worker& w);

// The timed spans, count file cycles or bytes (the bulk tests move the
// whole file once).
BlockTiming time_stream_files(Worker& w, std::int64_t count);
BlockTiming time_descriptor_files(Worker& w, std::int64_t count);
BlockTiming time_bytewise_write(Worker& w, std::int64_t count);
BlockTiming time_bytewise_read(Worker& w, std::int64_t count);
BlockTiming time_bulk_read(Worker& w, std::int64_t count);
BlockTiming time_bulk_write(Worker& w, std::int64_t count);

// After the span: how its calls went, and what the steps before it
// opened closed, the copy a bulk write made removed.
test_outcome stream_files_outcome(Worker& w);
test_outcome descriptor_files_outcome(Worker& w);
test_outcome close_bytewise_write(Worker& w);
test_outcome close_bytewise_read(Worker& w);
test_outcome close_bulk_read(Worker& w);
test_outcome close_bulk_write(Worker& w);

}  // namespace engine::steps
