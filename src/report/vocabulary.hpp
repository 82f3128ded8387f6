// The words both benchmarks share: each test's names, headings, direction,
// fixed count and outcome reasons in one table indexed by the test, and the
// standard-error sentences with the program's name as a parameter. (Who
// else reads this text: src/report/README.md.)
#pragma once

#include <array>
#include <string>

#include "common/tests.hpp"
#include "common/workload.hpp"
#include "report/sections.hpp"

// The programs' names, as standard error uses them.
inline constexpr const char* benchmark_program = "ulvane-yelb";
inline constexpr const char* mpi_program = "ulvane-yelb-mpi";

// What runs a test side by side: one of it, and a group of them ("no
// thread ran it (the runtime started a smaller team ...)").
struct WorkUnit {
  const char* one;
  const char* group;
};
inline constexpr WorkUnit thread_unit = {"thread", "team"};
inline constexpr WorkUnit process_unit = {"process", "job"};

namespace reason {
// Why a test's figures do not measure the disk. "{unit}" and "{group}"
// stand for the work unit's words, "{length}" for the file length.
inline constexpr const char* not_run =
    "no {unit} ran it (the runtime started a smaller {group} than the report names)";
inline constexpr const char* measured = "measured";
inline constexpr const char* a_file_not_opened = "a file could not be created or opened";
inline constexpr const char* its_file_not_opened = "its file could not be created or opened";
inline constexpr const char* write_failed = "a write failed or came up short (is the disk full?)";
inline constexpr const char* read_failed =
    "a read failed or came up short (the file is not {length} bytes long)";
inline constexpr const char* wrong_size = "the file to read was not {length} bytes long";
inline constexpr const char* no_data =
    "there was nothing to write, since the read before it failed";
inline constexpr const char* no_memory =
    "the memory to read the file into ({length} bytes) could not be allocated";
}  // namespace reason

// The words of a transfer's direction, indexed by transfer_direction.
struct DirectionWords {
  const char* single_spent_suffix;  // the single-thread seconds line ("Read:" with a colon)
  const char* spent_suffix;         // every other seconds line
  const char* verb;                 // "...Accesses/sec.to Write"
  const char* speed;                // "total writing speed"
};
inline constexpr DirectionWords direction_words[] = {
    {" Secs. to Write.", " Secs. to Write.", "Write", "writing"},
    {" Secs. to Read:", " Secs. to Read.", "Read", "reading"},
};

// The headings of a test's section, one per kind of report.
struct Headings {
  const char* single_console;  // the single-thread part, console
  const char* single_file;     // the single-thread part, results file; also the MPI report's
  const char* multi_console;   // a parallel region, console
  const char* multi_file;      // a parallel region, results file
};

struct TestWords {
  const char* name;    // the test on standard error
  Headings headings;   // its section's headings
  bool opens_section;  // the first test of its section, the one the heading precedes
  bool file_handling;  // files per second, else a transfer in direction
  transfer_direction direction;
  double fixed_count;                              // the dividend of its rate
  std::array<const char*, outcome_count> reasons;  // indexed by outcome
};

namespace detail {
inline constexpr const char* lower = "Power of Handling Files -- Lower";
inline constexpr const char* higher = "Power of Handling Files -- Higher";
inline constexpr const char* low = "Low writing and reading speeds:";
inline constexpr const char* high = "High writing and reading speeds:";
inline constexpr Headings stream_headings = {lower, lower, lower,
                                             "Power of Handling Files -- Lower."};
// The single-thread console keeps the descriptor test's historical spelling.
inline constexpr Headings descriptor_headings = {"Power of Handling Files -- Hihger", higher,
                                                 higher, "Power of Handling Files -- Higher."};
inline constexpr Headings bytewise_headings = {low, low, low, low};
inline constexpr Headings bulk_headings = {high, high, high, high};

// Reasons indexed by outcome; only "not opened" differs between a test
// that opens many files and one that opens its own.
constexpr std::array<const char*, outcome_count> reasons(const char* not_opened) {
  return {reason::not_run,     reason::measured,   not_opened,      reason::write_failed,
          reason::read_failed, reason::wrong_size, reason::no_data, reason::no_memory};
}
}  // namespace detail

inline constexpr TestWords test_words[test_count] = {
    {"Power of Handling Files -- Lower (streams)", detail::stream_headings, true, true,
     direction_write, file_cycles_done, detail::reasons(reason::a_file_not_opened)},
    {"Power of Handling Files -- Higher (descriptors)", detail::descriptor_headings, true, true,
     direction_write, file_cycles_done, detail::reasons(reason::a_file_not_opened)},
    {"Low writing speed", detail::bytewise_headings, true, false, direction_write,
     bytewise_accesses_done, detail::reasons(reason::its_file_not_opened)},
    {"Low reading speed", detail::bytewise_headings, false, false, direction_read,
     bytewise_accesses_done, detail::reasons(reason::its_file_not_opened)},
    {"High reading speed", detail::bulk_headings, true, false, direction_read, bulk_bytes_done,
     detail::reasons(reason::its_file_not_opened)},
    {"High writing speed", detail::bulk_headings, false, false, direction_write, bulk_bytes_done,
     detail::reasons(reason::its_file_not_opened)},
};

// Why test's figures do not measure the disk after outcome, in unit's words.
std::string outcome_reason(test_id test, test_outcome outcome, const WorkUnit& unit);

// Text with control characters escaped (a newline as \n, a backslash as \\,
// other C0 controls and DEL as \xHH), so that a file name holding the
// results file's newline stays on one line; C1 and bidirectional controls
// are escaped byte by byte (U+202E as \xE2\x80\xAE), so that no name acts on
// the terminal or reads as another.
std::string escaped(const char* text);

// Standard-error sentences, each beginning with "program: ".
// The start of every refusal of the place a run was started in:
// "program: will not run here: ".
std::string refused_here(const char* program);
// The run refused to start because name holds what (for example "a
// symbolic link").
std::string name_in_the_way_sentence(const char* program, const char* name, const char* what);
// The run refused to start because a closed standard descriptor could not
// be opened on /dev/null.
std::string no_standard_descriptors_sentence(const char* program);
// The run refused to start because another run holds the directory dir
// (null when it is unknown).
std::string directory_busy_sentence(const char* program, const char* dir);
// The figures of test, for the run or the unit scope names ("single
// thread", "threads 0-2", "process 1"), do not measure the disk.
std::string unmeasured_sentence(const char* program, test_id test, const std::string& scope,
                                test_outcome outcome, const WorkUnit& unit);
// The results file at path could not be created or written completely;
// error is an errno value.
std::string not_saved_sentence(const char* program, const std::string& path, int error);

// Console only: the words before the path of a saved results file.
inline constexpr const char* saved_words =
    "Results have been saved in a file and you can find it at: ";
// Console only: a byte-wise read that found no file to read.
inline constexpr const char* unable_to_open_words = "Unable to open file";
