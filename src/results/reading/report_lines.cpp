// The table of report lines that both the single-thread and the per-thread
// lines are classified by.
#include "results/reading/report_lines.hpp"

#include "results/reading/words.hpp"

namespace results {

namespace {

// Where a line appears: alone, after "Thread:N" or "Rank:N", or either way.
enum class Prefix { none, thread, either };

// One row of the table. A row that gives only words and kind matches lines without a prefix and
// carries no section. Since section is the last member, heading rows have to write out
// Prefix::none to reach it.
struct Pattern {
  // The text must match the report's spelling, its slips included: "Hihger" has a row of its own
  // beside "Higher", and both lead to the same section. Each row has at most one "#", and
  // classify_line hands back only the first captured word.
  std::string_view words;  // "#" stands for the figure
  // Several rows may share a kind, which is how different spellings, and the single-process and
  // MPI wordings, reach the caller as the same thing. "Force to be single thread." and "Process 0
  // alone:" both give single_phase.
  LineKind kind;
  // The thread value stands for "Rank:N" as much as for "Thread:N"; the table does not tell the
  // two apart.
  Prefix prefix = Prefix::none;
  Section section = Section::none;
};

// Both the results file's and the console's spellings.
constexpr Pattern patterns[] = {
    {"Pravel :: Korundel Benchmark Ulvane Yelb for Mac on x86 64bit system 2019.12.25.",
     LineKind::banner},
    {"The threads limitation of Yelb Edition is set to maximum 128 threads.", LineKind::thread_cap},
    {"Thread(s): #", LineKind::thread_count},
    {"Force to be single thread.", LineKind::single_phase},
    {"Multi-Thread Enabled:", LineKind::multi_phase},
    {"Power of Handling Files -- Lower", LineKind::section, Prefix::none, Section::streams},
    {"Power of Handling Files -- Lower.", LineKind::section, Prefix::none, Section::streams},
    {"Power of Handling Files -- Higher", LineKind::section, Prefix::none, Section::descriptors},
    {"Power of Handling Files -- Higher.", LineKind::section, Prefix::none, Section::descriptors},
    {"Power of Handling Files -- Hihger", LineKind::section, Prefix::none, Section::descriptors},
    {"Low writing and reading speeds:", LineKind::section, Prefix::none, Section::bytewise},
    {"High writing and reading speeds:", LineKind::section, Prefix::none, Section::bulk},
    {"The system spent: # Secs.", LineKind::spent, Prefix::either},
    {"The system could process # Files/sec.", LineKind::processed, Prefix::either},
    {"The system spent: # Secs. to Write.", LineKind::spent_writing, Prefix::either},
    {"The system spent: # Secs. to Write:", LineKind::spent_writing},
    {"The system spent: # Secs. to Read.", LineKind::spent_reading, Prefix::either},
    {"The system spent: # Secs. to Read:", LineKind::spent_reading},
    {"It was: # Millions Accesses/sec.", LineKind::accesses, Prefix::either},
    {"It was: # Millions Access/sec.", LineKind::accesses, Prefix::thread},
    {"Conventionally, it was: # MB/sec.", LineKind::megabytes},
    {"Overall, The system could process: # Files/sec.", LineKind::overall_processed},
    {"Overall, It was: # Millions Accesses/sec.to Write", LineKind::overall_writing},
    {"Overall, It was: # Millions Accesses/sec.to Read", LineKind::overall_reading},
    {"Conventionally, total writing speed was: # MB/sec.", LineKind::total_writing_megabytes},
    {"Conventionally, total reading speed was: # MB/sec.", LineKind::total_reading_megabytes},
    {"Multi-Thread Improvements: # times.", LineKind::improvement},
    // The MPI benchmark's own lines; a process's figures reuse the lines
    // above after "Rank:N".
    {"Pravel :: Korundel Benchmark Ulvane Yelb, MPI Edition.", LineKind::banner},
    {"Process(es): #", LineKind::process_count},
    {"Host: #", LineKind::host, Prefix::thread},
    {"Process 0 alone:", LineKind::single_phase},
    {"All processes together:", LineKind::multi_phase},
    {"Multi-Process Improvements: # times.", LineKind::improvement},
    {"Aggregate span: # Secs.", LineKind::aggregate_span},
    {"Aggregate span: # Secs. to Write.", LineKind::aggregate_span_writing},
    {"Aggregate span: # Secs. to Read.", LineKind::aggregate_span_reading},
    {"Clock offsets known within: # Secs.", LineKind::clock_uncertainty},
    {"Aggregate, The system could process: # Files/sec.", LineKind::aggregate_processed},
    {"Aggregate, It was: # Millions Accesses/sec.to Write", LineKind::aggregate_writing},
    {"Aggregate, It was: # Millions Accesses/sec.to Read", LineKind::aggregate_reading},
    {"Conventionally, aggregate writing speed was: # MB/sec.",
     LineKind::aggregate_writing_megabytes},
    {"Conventionally, aggregate reading speed was: # MB/sec.",
     LineKind::aggregate_reading_megabytes},
    {"Aggregate Improvements: # times.", LineKind::aggregate_improvement},
    {"Left out of the totals: its span could not be timed.", LineKind::left_out, Prefix::thread},
    {"No totals: no process could time its span.", LineKind::no_totals},
};

// Whether a row may be tried for a line with or without a prefix word. An "either" row fits both.
// For the others the two sides of the comparison must agree: a "thread" row gives true and needs
// threaded to be true, a "none" row gives false and needs it to be false. So "Host: #" is tried
// only after a prefix, and "Thread(s): #" only without one.
bool prefix_fits(Prefix prefix, bool threaded) {
  return prefix == Prefix::either || (prefix == Prefix::thread) == threaded;
}

}  // namespace

std::optional<LineMatch> classify_line(const std::vector<std::string_view>& words,
                                       std::size_t first) {
  // One vector serves all the attempts, which saves building a new one for each row. Taking its
  // front after a match relies on match_words leaving no word there from a row that failed
  // earlier.
  std::vector<std::string_view> captured;
  // Rows are tried in table order and the first match wins, so where two rows could match the same
  // words, the upper one decides. For "Thread:3 It was: 5.2 Millions Access/sec." with first at 1,
  // the result is the kind accesses, no section and the word "5.2".
  for (const Pattern& pattern : patterns) {
    // Only the position is used: first above 0 means that a prefix word was skipped. That word is
    // not looked at here, so the caller must already have recognised it.
    if (!prefix_fits(pattern.prefix, first > 0)) continue;
    if (match_words(words, first, pattern.words, captured)) {
      // The word is a view and not a copy, so the match must not outlive the text that was split
      // into words. It is also not checked to be a number: for a host line it is a name, and
      // turning a figure into a value is left to the caller. A row without "#" gives an empty
      // view.
      return LineMatch{pattern.kind, pattern.section,
                       captured.empty() ? std::string_view() : captured.front()};
    }
  }
  // No row fits. That is reported as nothing rather than as an error, and the caller decides what
  // an unknown line means.
  return std::nullopt;
}

}  // namespace results
