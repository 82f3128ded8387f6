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
};

enum class Section { none, streams, descriptors, bytewise, bulk };

struct LineMatch {
  LineKind kind;
  Section section;        // for LineKind::section
  std::string_view word;  // the word in the pattern's "#" place, if it has one
};

// The pattern that words[first...] match. Lines of one thread carry a
// "Thread:N" word first (first == 1); each pattern says whether it appears
// with that prefix, without it, or both.
std::optional<LineMatch> classify_line(const std::vector<std::string_view>& words,
                                       std::size_t first);

}  // namespace results
