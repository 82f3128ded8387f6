// The report's vocabulary: every line a results file (or the console) prints,
// as one table of word patterns.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace results {

enum class LineKind {
  banner,
  thread_cap,
  thread_count,  // "Thread(s): T"
  single_phase,
  multi_phase,
  section,  // a test's heading
  spent,    // time of a file-handling test
  processed,
  spent_writing,
  spent_reading,
  accesses,
  megabytes,  // restates the accesses line before it
  overall_processed,
  overall_writing,
  overall_reading,
  total_writing_megabytes,
  total_reading_megabytes,
  improvement,
  // Lines of the MPI benchmark's report (ulvane-yelb-mpi).
  process_count,  // "Process(es): N"
  host,           // "Rank:N Host: NAME"
  aggregate_span,
  aggregate_span_writing,
  aggregate_span_reading,
  clock_uncertainty,
  aggregate_processed,
  aggregate_writing,
  aggregate_reading,
  aggregate_writing_megabytes,
  aggregate_reading_megabytes,
  aggregate_improvement,
  left_out,   // "Rank:N Left out of the totals: ..."
  no_totals,  // no process could time its span
};

enum class Section { none, streams, descriptors, bytewise, bulk };

struct LineMatch {
  LineKind kind;
  Section section;        // for LineKind::section
  std::string_view word;  // the word in the pattern's "#" place, if it has one
};

// The pattern that words[first...] match. Lines of one thread carry a
// "Thread:N" word first, lines of one MPI process a "Rank:N" word (first ==
// 1 for either); each pattern says whether it appears with such a prefix,
// without it, or both.
std::optional<LineMatch> classify_line(const std::vector<std::string_view>& words,
                                       std::size_t first);

}  // namespace results
