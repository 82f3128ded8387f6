// The files of a paired-blocks comparison: OUT/blocks.csv, one row per
// block, and OUT/comparison.json, what was asked and what happened. The
// comparison program writes them; the results tool reads them back (see
// results/reading/blocks_files.hpp) and recomputes the same estimates.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <span>

#include "results/model/blocks_analysis.hpp"
#include "results/model/blocks_comparison.hpp"

namespace results::blocks {

// The header line, then one line per block (see write_blocks_csv_row).
// clients: an MPI job's comparison, whose rows add what its all-clients
// blocks tell beyond their aggregate.
void write_blocks_csv(std::ostream& out, std::span<const Block> blocks, bool clients = false);
void write_blocks_csv_header(std::ostream& out, bool clients = false);
// The label as a CSV text field (writing/csv_text.hpp), the test and
// scope by their names, numbers as the shortest text that reads back as
// the same double, LF line end.
void write_blocks_csv_row(std::ostream& out, const Block& block, bool clients = false);

// comparison.json's object: method "blocks", alpha, margin_percent,
// precision_percent, time_budget_seconds, threads, block_seconds,
// directories (labels, the reference first), stopped_signal (the
// signal's name from common/signal_names.hpp, or null), overruns (test,
// scope, share_seconds, seconds), unfinished (test, scope, rounds,
// left_seconds, needed_seconds), with latency figures latency_unfinished
// (the same and planned_rounds) and the bucket scheme (latency), and
// stalls (label: rounds); an MPI job's also processes and hosts (each
// process's, in rank order) and stragglers.
nlohmann::ordered_json comparison_object(const BlocksComparison& comparison,
                                         const BlocksAnalysis& analysis);

// The object, indented, with a final newline; invalid UTF-8 is replaced.
void write_comparison_json(std::ostream& out, const BlocksComparison& comparison,
                           const BlocksAnalysis& analysis);

}  // namespace results::blocks
