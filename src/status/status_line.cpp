// The status line's wording: each test in the words of its report heading,
// who runs it, and how long it and the run have taken.
#include "status/status_line.hpp"

#include <cstdio>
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
  char who[32];
  if (team <= 0)
    std::snprintf(who, sizeof who, "single thread");
  else
    std::snprintf(who, sizeof who, "%d %s", team, team == 1 ? "thread" : "threads");
  char head[400];
  std::snprintf(head, sizeof head, "%s, %s, %ld s in test, %ld s in all", test_name(p.test).c_str(),
                who, whole_seconds(seconds_in_test), whole_seconds(seconds_since_start));
  if (team <= 0) return cut_to(head, columns);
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
