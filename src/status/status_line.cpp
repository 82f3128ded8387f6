// The status line's wording: each test in the words of its report heading,
// who runs it (the benchmark's threads or the MPI program's processes), and
// how long it and the run have taken.
#include "status/status_line.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "report/vocabulary.hpp"

namespace {
// A test's heading in the results file, as the report writes it.
std::string_view heading(test_id test) { return test_words[test].headings.single_file; }

// The heading without its closing colon ("Low writing and reading
// speeds"): the team's tests, which run both directions in one region.
std::string_view section(test_id test) {
  std::string_view words = heading(test);
  if (words.ends_with(':')) words.remove_suffix(1);
  return words;
}

// What the line calls the test now running: its heading, with the
// direction after it where one heading stands for two tests.
std::string test_name(progress_test test) {
  switch (test) {
    case progress_stream_files:
      return std::string(heading(test_stream_files));
    case progress_descriptor_files:
      return std::string(heading(test_descriptor_files));
    case progress_bytewise_write:
      return std::string(heading(test_bytewise_write)) + " write";
    case progress_bytewise_read:
      return std::string(heading(test_bytewise_read)) + " read";
    case progress_bulk_read:
      return std::string(heading(test_bulk_read)) + " read";
    case progress_bulk_write:
      return std::string(heading(test_bulk_write)) + " write";
    case progress_bytewise:
      return std::string(section(test_bytewise_write));
    case progress_bulk:
      return std::string(section(test_bulk_read));
    case progress_idle:
    case progress_test_count:
      break;
  }
  return "";
}

// Who runs the benchmark's test: "single thread", "1 thread", "4 threads".
std::string threads_words(int team) {
  if (team <= 0) return "single thread";
  return std::to_string(team) + (team == 1 ? " thread" : " threads");
}

// Who runs the MPI program's test, as process 0 tells it: "process 0
// only" (the baseline, which process 0 runs alone), "1 process", "3
// processes" (all together). As short as "single thread", so that the
// times stay whole on 80 columns.
std::string processes_words(int team) {
  if (team <= 0) return "process 0 only";
  return std::to_string(team) + (team == 1 ? " process" : " processes");
}

// Whole seconds of a reading, never negative and never beyond what fits.
long whole_seconds(double seconds) {
  if (!(seconds > 0)) return 0;
  if (seconds > 1e12) return 1000000000000L;
  return static_cast<long>(seconds);
}
// One column is kept free: a terminal that wraps as soon as the last
// column is written would otherwise move to a new row.
std::string cut_to(std::string text, std::size_t columns) {
  const std::size_t fit = columns > 0 ? columns - 1 : 0;
  if (text.size() > fit) text.resize(fit);
  return text;
}
}  // namespace

std::string status_line_text(const progress_snapshot& p, double seconds_in_test,
                             double seconds_since_start, std::size_t columns) {
  if (p.test <= progress_idle || p.test >= progress_test_count) return {};
  // The times come before the threads' progress, and in few words: they are
  // what shows the run is alive, and must survive a cut to 80 columns.
  const int team = p.team;
  const std::string who =
      p.runners == progress_processes ? processes_words(team) : threads_words(team);
  char head[400];
  std::snprintf(head, sizeof head, "%s, %s, %ld s in test, %ld s in all", test_name(p.test).c_str(),
                who.c_str(), whole_seconds(seconds_in_test), whole_seconds(seconds_since_start));
  if (team <= 0) return cut_to(head, columns);
  if (p.runners == progress_processes) {
    // Process 0 sees only its own span end; the others' ends come with the
    // barrier it then waits at.
    const bool waiting = team > 1 && p.first_done > 0;
    return cut_to(std::string(head) + (waiting ? ", process 0 done, waiting for the others" : ""),
                  columns);
  }
  char done[160];
  if (p.test == progress_bytewise)
    std::snprintf(done, sizeof done, ", %d of %d done writing, %d of %d done reading", p.first_done,
                  team, p.second_done, team);
  else if (p.test == progress_bulk)
    std::snprintf(done, sizeof done, ", %d of %d done reading, %d of %d done writing", p.first_done,
                  team, p.second_done, team);
  else
    std::snprintf(done, sizeof done, ", %d of %d done", p.first_done, team);
  return cut_to(std::string(head) + done, columns);
}

std::string status_line_drawing(const std::string& text) {
  if (text.empty()) return {};
  return "\r" + text + "\033[K";
}
