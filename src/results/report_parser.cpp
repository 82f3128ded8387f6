// The report's grammar: headings set the phase (single or multi-thread) and
// the test section; figure lines are placed by their wording and by the
// time line before them, which says whether a transfer was a write or a read.
#include "results/report_parser.hpp"

#include <cmath>
#include <map>

#include "results/concat.hpp"
#include "results/display.hpp"
#include "results/number.hpp"
#include "results/words.hpp"

namespace results {

namespace {

// Turns the report's text into figures and diagnostics in one pass. parse_report numbers the lines
// and gives each to one Parser, whose line method tries groups of patterns until one recognises
// it. The matching group passes the captured number to a figure method, which derives the test
// from the current section, checks the phase and stores the value through record. Since
// pending_rate_ and overall_test_ carry meaning from one line to the next, lines must arrive in
// file order, with finish called once after the last.
constexpr double bytes_per_megabyte = 1048576.0;
// Two six-digit roundings of the same rate differ by at most about 1e-5.
constexpr double megabyte_tolerance = 2e-5;

// The phase is none until a phase heading is seen, and phase_allows refuses figures of every scope
// until then.
enum class Phase { none, single, multi };
// Streams and descriptors take file-handling figures, bytewise and bulk take transfer figures.
// Under none, neither kind can be placed.
enum class Section { none, streams, descriptors, bytewise, bulk };
enum class Direction { write, read };

struct Heading {
  std::string_view pattern;
  Section section;
};

// Both the results file's and the console's spellings.
constexpr Heading section_headings[] = {
    {"Power of Handling Files -- Lower", Section::streams},
    {"Power of Handling Files -- Lower.", Section::streams},
    {"Power of Handling Files -- Higher", Section::descriptors},
    {"Power of Handling Files -- Higher.", Section::descriptors},
    {"Power of Handling Files -- Hihger", Section::descriptors},
    {"Low writing and reading speeds:", Section::bytewise},
    {"High writing and reading speeds:", Section::bulk},
};

// Matched word for word by heading and then dropped. A line worded differently ends up as an
// unrecognised line.
constexpr std::string_view banner =
    "Pravel :: Korundel Benchmark Ulvane Yelb for Mac on x86 64bit system 2019.12.25.";
constexpr std::string_view thread_cap =
    "The threads limitation of Yelb Edition is set to maximum 128 threads.";

// Holds the state of one report. Problems never stop the parse: they go to note, and the next line
// is read as usual.
class Parser {
 public:
  void line(int number, std::string_view text);
  ParsedReport finish(int last_line);

 private:
  using Words = std::vector<std::string_view>;

  bool heading(const Words& words);
  bool single_line(const Words& words);
  bool thread_line(const Words& words, int thread);
  bool total_line(const Words& words);

  void files_figure(Scope scope, int thread, Quantity quantity, std::string_view word);
  void time_figure(Scope scope, int thread, Direction direction, std::string_view word);
  void rate_figure(Scope scope, int thread, std::string_view word);
  void overall_rate(Direction direction, std::string_view word);
  void megabytes(std::optional<FigureKey> rate_key, std::string_view word);
  void improvement(std::string_view word);

  bool phase_allows(Scope scope);
  std::optional<Test> transfer_test(Direction direction);
  std::optional<double> number(std::string_view word, int power = 0);
  void record(FigureKey key, double value);
  void note(std::string reason);

  ParsedReport out_;
  int line_ = 0;
  Phase phase_ = Phase::none;
  Section section_ = Section::none;
  std::optional<FigureKey> pending_rate_;  // the rate the next MB line restates
  std::optional<Test> overall_test_;       // whose improvement ratio comes next
  std::map<FigureKey, std::size_t> seen_;  // figure -> its index in out_.figures
};

void Parser::line(int number, std::string_view text) {
  // Set before anything else, because note and record both stamp their entries with line_.
  line_ = number;
  // Words are split only at spaces and tabs, so the carriage return of a CRLF line end would stick
  // to the last word and spoil its match.
  if (text.ends_with('\r')) text.remove_suffix(1);
  Words words = split_words(text);
  if (words.empty()) return;
  // The "Thread(s):" count line does not start with this prefix, as it has "(" where the prefix
  // has ":". It therefore goes to heading below.
  if (words[0].starts_with("Thread:")) {
    std::optional<int> thread = parse_count(words[0].substr(7));
    if (!thread) {
      note(concat({"bad thread number in \"", excerpt(text, 60), "\""}));
      return;
    }
    // A prefixed line is tried only against the thread patterns. If none fits, it falls through to
    // the note at the end.
    if (thread_line(words, *thread)) return;
  } else if (heading(words) || single_line(words) || total_line(words)) {
    return;
  }
  note(concat({"unrecognised line \"", excerpt(text, 60), "\""}));
}

bool Parser::heading(const Words& words) {
  Words captured;
  if (match_words(words, 0, banner, captured) || match_words(words, 0, thread_cap, captured)) {
    return true;
  }
  if (match_words(words, 0, "Thread(s): #", captured)) {
    std::optional<int> count = parse_count(captured[0]);
    // A bad or zero count leaves out_.threads empty, so a later good count line can still set it.
    // Once set, the first count stays.
    if (!count || *count == 0) {
      note(concat({"bad thread count \"", excerpt(captured[0], 30), "\""}));
    } else if (out_.threads) {
      note("a second thread count");
    } else {
      out_.threads = count;
    }
    // The line was recognised even if its count was bad. Returning false would add a second,
    // misleading "unrecognised line" note.
    return true;
  }
  Phase phase = Phase::none;
  if (match_words(words, 0, "Force to be single thread.", captured)) phase = Phase::single;
  if (match_words(words, 0, "Multi-Thread Enabled:", captured)) phase = Phase::multi;
  Section section = Section::none;
  for (const Heading& h : section_headings) {
    if (match_words(words, 0, h.pattern, captured)) section = h.section;
  }
  if (phase == Phase::none && section == Section::none) return false;
  // A section heading keeps the current phase, but a phase heading resets the section to none.
  // After "Multi-Thread Enabled:" figures are therefore refused until a section heading follows.
  if (phase != Phase::none) phase_ = phase;
  section_ = section;
  // Without these resets, a rate or improvement ratio under the new heading could be filed under a
  // test of the section before it.
  pending_rate_.reset();
  overall_test_.reset();
  return true;
}

// Handles lines without a thread prefix that belong to the single-thread phase. Their keys carry
// thread -1. The MB/sec line is the exception: it takes its key, scope included, from the pending
// rate.
bool Parser::single_line(const Words& words) {
  Words n;
  if (match_words(words, 0, "The system spent: # Secs.", n)) {
    files_figure(Scope::single, -1, Quantity::seconds, n[0]);
  } else if (match_words(words, 0, "The system could process # Files/sec.", n)) {
    files_figure(Scope::single, -1, Quantity::files_per_second, n[0]);
  } else if (match_words(words, 0, "The system spent: # Secs. to Write.", n) ||
             match_words(words, 0, "The system spent: # Secs. to Write:", n)) {
    time_figure(Scope::single, -1, Direction::write, n[0]);
  } else if (match_words(words, 0, "The system spent: # Secs. to Read:", n) ||
             match_words(words, 0, "The system spent: # Secs. to Read.", n)) {
    time_figure(Scope::single, -1, Direction::read, n[0]);
  } else if (match_words(words, 0, "It was: # Millions Accesses/sec.", n)) {
    rate_figure(Scope::single, -1, n[0]);
  } else if (match_words(words, 0, "Conventionally, it was: # MB/sec.", n)) {
    megabytes(pending_rate_, n[0]);
  } else {
    return false;
  }
  return true;
}

// Matching starts at word 1 to skip the "Thread:N" prefix, and n[0] is still the figure because
// the prefix is not captured.
bool Parser::thread_line(const Words& words, int thread) {
  Words n;
  if (match_words(words, 1, "The system spent: # Secs.", n)) {
    files_figure(Scope::thread, thread, Quantity::seconds, n[0]);
  } else if (match_words(words, 1, "The system could process # Files/sec.", n)) {
    files_figure(Scope::thread, thread, Quantity::files_per_second, n[0]);
  } else if (match_words(words, 1, "The system spent: # Secs. to Write.", n)) {
    time_figure(Scope::thread, thread, Direction::write, n[0]);
  } else if (match_words(words, 1, "The system spent: # Secs. to Read.", n)) {
    time_figure(Scope::thread, thread, Direction::read, n[0]);
  } else if (match_words(words, 1, "It was: # Millions Accesses/sec.", n) ||
             match_words(words, 1, "It was: # Millions Access/sec.", n)) {
    rate_figure(Scope::thread, thread, n[0]);
  } else {
    return false;
  }
  return true;
}

bool Parser::total_line(const Words& words) {
  Words n;
  if (match_words(words, 0, "Overall, The system could process: # Files/sec.", n)) {
    files_figure(Scope::overall, -1, Quantity::files_per_second, n[0]);
  } else if (match_words(words, 0, "Multi-Thread Improvements: # times.", n)) {
    improvement(n[0]);
  } else if (match_words(words, 0, "Overall, It was: # Millions Accesses/sec.to Write", n)) {
    overall_rate(Direction::write, n[0]);
  } else if (match_words(words, 0, "Overall, It was: # Millions Accesses/sec.to Read", n)) {
    overall_rate(Direction::read, n[0]);
  } else if (match_words(words, 0, "Conventionally, total writing speed was: # MB/sec.", n) ||
             match_words(words, 0, "Conventionally, total reading speed was: # MB/sec.", n)) {
    // Both patterns have the direction as their third word, so words[2] tells which of them
    // matched.
    Direction direction = words[2] == "writing" ? Direction::write : Direction::read;
    std::optional<Test> test = transfer_test(direction);
    if (!test) {
      note("total transfer rate outside a writing-and-reading section");
    } else if (phase_allows(Scope::overall)) {
      overall_test_ = test;
      // The key is built from the wording and section alone, so this line can supply the overall
      // rate even when no overall accesses line came before it.
      megabytes(FigureKey{*test, Scope::overall, -1, Quantity::bytes_per_second}, n[0]);
    }
  } else {
    return false;
  }
  return true;
}

void Parser::files_figure(Scope scope, int thread, Quantity quantity, std::string_view word) {
  Test test;
  if (section_ == Section::streams) {
    test = Test::files_streams;
  } else if (section_ == Section::descriptors) {
    test = Test::files_descriptors;
  } else {
    note("file-handling figure outside a file-handling section");
    return;
  }
  if (!phase_allows(scope)) return;
  // An unreadable number is noted by number and nothing is recorded, so the key stays free for a
  // later line.
  if (std::optional<double> value = number(word)) {
    record(FigureKey{test, scope, thread, quantity}, *value);
    if (scope == Scope::overall) overall_test_ = test;
  }
}

void Parser::time_figure(Scope scope, int thread, Direction direction, std::string_view word) {
  // Cleared before the checks, so that after a refused time line the next rate is reported instead
  // of being filed under the previous transfer.
  pending_rate_.reset();
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note("transfer time outside a writing-and-reading section");
    return;
  }
  if (!phase_allows(scope)) return;
  // The rate and MB lines that follow belong to this write or read.
  pending_rate_ = FigureKey{*test, scope, thread, Quantity::bytes_per_second};
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, scope, thread, Quantity::seconds}, *value);
  }
}

// Places a rate by the pending time line, since its own wording does not say write or read. The
// pending key is kept afterwards so that an MB/sec line can still check the rate.
void Parser::rate_figure(Scope scope, int thread, std::string_view word) {
  if (!pending_rate_ || pending_rate_->scope != scope) {
    note("transfer rate without a time line before it to say what was measured");
    return;
  }
  // After a time line of thread 2, a rate of thread 3 is noted and dropped. The pending key
  // remains, so a rate of thread 2 can still follow.
  if (pending_rate_->thread != thread) {
    note(concat({"rate of thread ", std::to_string(thread), " after a time line of thread ",
                 std::to_string(pending_rate_->thread)}));
    return;
  }
  // The figure is given in millions, hence the power of 6.
  if (std::optional<double> value = number(word, 6)) record(*pending_rate_, *value);
}

void Parser::overall_rate(Direction direction, std::string_view word) {
  pending_rate_.reset();
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note("overall transfer rate outside a writing-and-reading section");
    return;
  }
  if (!phase_allows(Scope::overall)) return;
  overall_test_ = test;
  FigureKey key{*test, Scope::overall, -1, Quantity::bytes_per_second};
  // Set before the number is read, so that the MB/sec line can supply the rate if this one is
  // unreadable.
  pending_rate_ = key;
  if (std::optional<double> value = number(word, 6)) record(key, *value);
}

// The MB/sec line restates the rate before it: it checks that rate, or
// stands in for it when its line was unreadable.
void Parser::megabytes(std::optional<FigureKey> rate_key, std::string_view word) {
  // rate_key is a copy, so this reset does not lose the key when the caller passed pending_rate_
  // itself. The pending rate is used up even if the figure below turns out to be unreadable.
  pending_rate_.reset();
  if (!rate_key) {
    note("MB/sec figure without a time line before it to say what was measured");
    return;
  }
  std::optional<double> mb = number(word);
  if (!mb) return;
  double bytes = *mb * bytes_per_megabyte;
  const auto seen = seen_.find(*rate_key);
  if (seen == seen_.end()) {
    // The converted value is stored under the MB/sec line's own number: 2 MB/sec becomes 2097152
    // bytes per second.
    record(*rate_key, bytes);
    return;
  }
  const Figure& figure = out_.figures[seen->second];
  double rate = figure.value;
  // The difference of two equal infinities is NaN, which would fail the tolerance test, so values
  // that are not finite are compared directly.
  bool both_finite = std::isfinite(rate) && std::isfinite(bytes);
  // For example, 1.04858 millions gives 1048580 and 1.00000 MB/sec gives 1048576. They differ by
  // 4, within the allowed 21 or so, and agree.
  bool agree = both_finite ? std::fabs(bytes - rate) <= megabyte_tolerance * std::fabs(rate)
                           : (rate == bytes || (std::isnan(rate) && std::isnan(bytes)));
  if (!agree) {
    note(concat({"MB/sec figure ", excerpt(word, 30),
                 " disagrees with the accesses figure of line ", std::to_string(figure.line), " (",
                 format_significant(rate / bytes_per_megabyte, 6), " MB/sec)"}));
  }
}

// In a file-handling section the section alone names the test. In a transfer section it is the
// test of the latest overall rate, because the ratio's wording does not say write or read.
void Parser::improvement(std::string_view word) {
  std::optional<Test> test = overall_test_;
  if (section_ == Section::streams) test = Test::files_streams;
  if (section_ == Section::descriptors) test = Test::files_descriptors;
  // One overall rate serves one ratio, so a second ratio in a transfer section is noted as having
  // no rate before it.
  overall_test_.reset();
  if (!test) {
    note("improvement ratio without an overall rate before it");
    return;
  }
  if (!phase_allows(Scope::overall)) return;
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, Scope::overall, -1, Quantity::improvement}, *value);
  }
}

// Single figures need the single-thread phase, thread and overall figures the multi-thread one. A
// refusal is noted here, so callers just return.
bool Parser::phase_allows(Scope scope) {
  if (scope == Scope::single && phase_ != Phase::single) {
    note("single-thread figure outside the single-thread phase");
    return false;
  }
  if (scope != Scope::single && phase_ != Phase::multi) {
    note("multi-thread figure outside the multi-thread phase");
    return false;
  }
  return true;
}

std::optional<Test> Parser::transfer_test(Direction direction) {
  bool write = direction == Direction::write;
  if (section_ == Section::bytewise) return write ? Test::bytewise_write : Test::bytewise_read;
  if (section_ == Section::bulk) return write ? Test::bulk_write : Test::bulk_read;
  return std::nullopt;
}

std::optional<double> Parser::number(std::string_view word, int power) {
  std::optional<double> value = power == 0 ? parse_number(word) : parse_scaled(word, power);
  if (!value) note(concat({"bad number \"", excerpt(word, 30), "\""}));
  return value;
}

// Keeps the first value for each key and notes any repeat.
void Parser::record(FigureKey key, double value) {
  // The index is the place the figure takes in the push_back below. The two must stay paired, or
  // seen_ would point at the wrong figure.
  auto [it, added] = seen_.emplace(key, out_.figures.size());
  if (!added) {
    note(concat({"repeats the figure of line ", std::to_string(out_.figures[it->second].line)}));
    return;
  }
  // The figure is noted but still kept. finish leaves it out when counting, so it cannot hide a
  // missing one.
  if (key.scope == Scope::thread && out_.threads && key.thread >= *out_.threads) {
    note(concat({"thread ", std::to_string(key.thread), " beyond the thread count of ",
                 std::to_string(*out_.threads)}));
  }
  out_.figures.push_back(Figure{key, value, line_});
}

void Parser::note(std::string reason) {
  // Beyond the limit problems are only counted, so a long unreadable input cannot grow the list
  // without bound.
  if (out_.diagnostics.size() < max_diagnostics) {
    out_.diagnostics.push_back(Diagnostic{line_, std::move(reason)});
  } else {
    out_.unlisted++;
  }
}

// Moves out_ to the caller, so the parser must not be used afterwards.
ParsedReport Parser::finish(int last_line) {
  line_ = 0;
  if (out_.figures.empty()) return std::move(out_);
  if (!out_.threads) {
    note("no \"Thread(s):\" line: the thread count is unknown");
    return std::move(out_);
  }
  // Per test: single time and rate, plus each thread's and the overall rate
  // and improvement; file handling has no overall time, transfers neither.
  long long threads = *out_.threads;
  // With 4 threads this is 12 + 6 * 10 = 72. The long long arithmetic keeps a huge count in the
  // file from overflowing.
  long long expected = 6 * 2 + 6 * (2 * threads + 2);
  long long found = 0;
  for (const Figure& figure : out_.figures) {
    // Thread numbers start at 0, so with 4 threads only 0 to 3 count. Single and overall figures
    // count whatever the thread.
    if (figure.key.scope != Scope::thread || figure.key.thread < threads) found++;
  }
  if (found < expected) {
    note(concat({std::to_string(expected - found), " of ", std::to_string(expected),
                 " figures missing (the report ends at line ", std::to_string(last_line), ")"}));
  }
  return std::move(out_);
}

}  // namespace

// Blank lines are numbered too, so diagnostics match the file. A newline at the very end adds no
// line, and empty text goes straight to finish with 0.
ParsedReport parse_report(std::string_view text) {
  Parser parser;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    parser.line(++number, line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return parser.finish(number);
}

}  // namespace results
