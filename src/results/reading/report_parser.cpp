// The report's grammar: headings set the phase (single or multi-thread) and
// the test section; figure lines are placed by their wording and by the
// time line before them, which says whether a transfer was a write or a read.
#include "results/reading/report_parser.hpp"

#include <cmath>
#include <map>

#include "results/model/concat.hpp"
#include "results/reading/number.hpp"
#include "results/reading/report_lines.hpp"
#include "results/reading/words.hpp"
#include "results/writing/display.hpp"

namespace results {

namespace {

// Two six-digit roundings of the same rate differ by at most about 1e-5.
constexpr double megabyte_tolerance = 2e-5;

enum class Phase { none, single, multi };
enum class Direction { write, read };

// What earlier lines say about the next ones.
struct Context {
  std::optional<FigureKey> pending_rate;  // the rate the next MB line restates
  std::optional<Test> overall_test;       // whose improvement ratio comes next
};

class Parser {
 public:
  void line(int number, std::string_view text);
  ParsedReport finish(int last_line);

 private:
  void end_context(LineKind kind);
  void handle(const LineMatch& match, Scope scope, int thread, const Context& before);
  void heading(const LineMatch& match);
  void thread_count(std::string_view word);

  void files_figure(Scope scope, int thread, Quantity quantity, std::string_view word);
  void time_figure(Scope scope, int thread, Direction direction, std::string_view word);
  void rate_figure(const std::optional<FigureKey>& pending, Scope scope, int thread,
                   std::string_view word);
  void overall_rate(Direction direction, std::string_view word);
  void total_megabytes(Direction direction, std::string_view word);
  void megabytes(std::optional<FigureKey> rate_key, std::string_view word);
  void improvement(std::optional<Test> overall_test, std::string_view word);

  bool phase_allows(Scope scope);
  std::optional<Test> transfer_test(Direction direction);
  std::optional<double> number(std::string_view word, int power = 0);
  bool record(FigureKey key, double value);  // false for a repeat
  void note(std::string reason);

  ParsedReport out_;
  int line_ = 0;
  Phase phase_ = Phase::none;
  Section section_ = Section::none;
  Context context_;
  std::map<FigureKey, std::size_t> seen_;  // figure -> its index in out_.figures
};

void Parser::line(int number, std::string_view text) {
  line_ = number;
  if (text.ends_with('\r')) text.remove_suffix(1);
  std::vector<std::string_view> words = split_words(text);
  if (words.empty()) return;
  std::size_t first = 0;
  int thread = -1;
  if (words[0].starts_with("Thread:")) {
    std::optional<int> thread_number = parse_count(words[0].substr(7));
    if (!thread_number) {
      note(concat({"bad thread number in \"", excerpt(text, 60), "\""}));
      return;
    }
    first = 1;
    thread = *thread_number;
  }
  std::optional<LineMatch> match = classify_line(words, first);
  if (!match) {
    note(concat({"unrecognised line \"", excerpt(text, 60), "\""}));
    return;
  }
  const Context before = context_;
  end_context(match->kind);
  handle(*match, first > 0 ? Scope::thread : Scope::single, thread, before);
}

// The one place where lines end what earlier lines set up: a heading ends
// everything, a time or an overall rate starts a new transfer, an MB line
// closes the one it restates, an improvement ratio closes its overall rate.
void Parser::end_context(LineKind kind) {
  switch (kind) {
    case LineKind::single_phase:
    case LineKind::multi_phase:
    case LineKind::section:
      context_ = Context{};
      break;
    case LineKind::spent_writing:
    case LineKind::spent_reading:
    case LineKind::megabytes:
    case LineKind::overall_writing:
    case LineKind::overall_reading:
      context_.pending_rate.reset();
      break;
    case LineKind::total_writing_megabytes:
    case LineKind::total_reading_megabytes:
      // Outside the multi-thread phase it is ignored and the MB line of the
      // transfer before it may still follow.
      if (phase_ == Phase::multi) context_.pending_rate.reset();
      break;
    case LineKind::improvement:
      context_.overall_test.reset();
      break;
    default:
      break;
  }
}

// Scope is single or thread as the line's prefix says; lines that only
// appear without a prefix and speak of all threads are overall.
void Parser::handle(const LineMatch& match, Scope scope, int thread, const Context& before) {
  switch (match.kind) {
    case LineKind::banner:
    case LineKind::thread_cap:
      return;
    case LineKind::thread_count:
      return thread_count(match.word);
    case LineKind::single_phase:
    case LineKind::multi_phase:
    case LineKind::section:
      return heading(match);
    case LineKind::spent:
      return files_figure(scope, thread, Quantity::seconds, match.word);
    case LineKind::processed:
      return files_figure(scope, thread, Quantity::files_per_second, match.word);
    case LineKind::spent_writing:
      return time_figure(scope, thread, Direction::write, match.word);
    case LineKind::spent_reading:
      return time_figure(scope, thread, Direction::read, match.word);
    case LineKind::accesses:
      return rate_figure(before.pending_rate, scope, thread, match.word);
    case LineKind::megabytes:
      return megabytes(before.pending_rate, match.word);
    case LineKind::overall_processed:
      return files_figure(Scope::overall, -1, Quantity::files_per_second, match.word);
    case LineKind::overall_writing:
      return overall_rate(Direction::write, match.word);
    case LineKind::overall_reading:
      return overall_rate(Direction::read, match.word);
    case LineKind::total_writing_megabytes:
      return total_megabytes(Direction::write, match.word);
    case LineKind::total_reading_megabytes:
      return total_megabytes(Direction::read, match.word);
    case LineKind::improvement:
      return improvement(before.overall_test, match.word);
  }
}

void Parser::heading(const LineMatch& match) {
  if (match.kind == LineKind::single_phase) phase_ = Phase::single;
  if (match.kind == LineKind::multi_phase) phase_ = Phase::multi;
  section_ = match.section;
}

void Parser::thread_count(std::string_view word) {
  std::optional<int> count = parse_count(word);
  if (!count || *count == 0) {
    note(concat({"bad thread count \"", excerpt(word, 30), "\""}));
  } else if (out_.threads) {
    note("a second thread count");
  } else {
    out_.threads = count;
  }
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
  if (std::optional<double> value = number(word)) {
    record(FigureKey{test, scope, thread, quantity}, *value);
    if (scope == Scope::overall) context_.overall_test = test;
  }
}

void Parser::time_figure(Scope scope, int thread, Direction direction, std::string_view word) {
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note("transfer time outside a writing-and-reading section");
    return;
  }
  if (!phase_allows(scope)) return;
  // The rate and MB lines that follow belong to this write or read.
  context_.pending_rate = FigureKey{*test, scope, thread, Quantity::bytes_per_second};
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, scope, thread, Quantity::seconds}, *value);
  }
}

void Parser::rate_figure(const std::optional<FigureKey>& pending, Scope scope, int thread,
                         std::string_view word) {
  if (!pending || pending->scope != scope) {
    note("transfer rate without a time line before it to say what was measured");
    return;
  }
  if (pending->thread != thread) {
    note(concat({"rate of thread ", std::to_string(thread), " after a time line of thread ",
                 std::to_string(pending->thread)}));
    return;
  }
  if (std::optional<double> value = number(word, 6)) record(*pending, *value);
}

void Parser::overall_rate(Direction direction, std::string_view word) {
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note("overall transfer rate outside a writing-and-reading section");
    return;
  }
  if (!phase_allows(Scope::overall)) return;
  context_.overall_test = test;
  FigureKey key{*test, Scope::overall, -1, Quantity::bytes_per_second};
  context_.pending_rate = key;
  if (std::optional<double> value = number(word, 6)) record(key, *value);
}

void Parser::total_megabytes(Direction direction, std::string_view word) {
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note("total transfer rate outside a writing-and-reading section");
  } else if (phase_allows(Scope::overall)) {
    context_.overall_test = test;
    megabytes(FigureKey{*test, Scope::overall, -1, Quantity::bytes_per_second}, word);
  }
}

// The MB/sec line restates the rate before it: it checks that rate, or
// stands in for it when its line was unreadable.
void Parser::megabytes(std::optional<FigureKey> rate_key, std::string_view word) {
  if (!rate_key) {
    note("MB/sec figure without a time line before it to say what was measured");
    return;
  }
  std::optional<double> mb = number(word);
  if (!mb) return;
  double bytes = *mb * bytes_per_megabyte;
  const auto seen = seen_.find(*rate_key);
  if (seen == seen_.end()) {
    if (record(*rate_key, bytes)) out_.figures.back().megabytes = mb;
    return;
  }
  Figure& figure = out_.figures[seen->second];
  double rate = figure.value;
  bool both_finite = std::isfinite(rate) && std::isfinite(bytes);
  bool agree = both_finite ? std::fabs(bytes - rate) <= megabyte_tolerance * std::fabs(rate)
                           : (rate == bytes || (std::isnan(rate) && std::isnan(bytes)));
  if (agree) {
    figure.megabytes = mb;
  } else {
    note(concat({"MB/sec figure ", excerpt(word, 30),
                 " disagrees with the accesses figure of line ", std::to_string(figure.line), " (",
                 format_significant(rate / bytes_per_megabyte, 6), " MB/sec)"}));
  }
}

void Parser::improvement(std::optional<Test> test, std::string_view word) {
  if (section_ == Section::streams) test = Test::files_streams;
  if (section_ == Section::descriptors) test = Test::files_descriptors;
  if (!test) {
    note("improvement ratio without an overall rate before it");
    return;
  }
  if (!phase_allows(Scope::overall)) return;
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, Scope::overall, -1, Quantity::improvement}, *value);
  }
}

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

bool Parser::record(FigureKey key, double value) {
  auto [it, added] = seen_.emplace(key, out_.figures.size());
  if (!added) {
    note(concat({"repeats the figure of line ", std::to_string(out_.figures[it->second].line)}));
    return false;
  }
  if (key.scope == Scope::thread && out_.threads && key.thread >= *out_.threads) {
    note(concat({"thread ", std::to_string(key.thread), " beyond the thread count of ",
                 std::to_string(*out_.threads)}));
  }
  out_.figures.push_back(Figure{key, value, line_, std::nullopt});
  return true;
}

void Parser::note(std::string reason) {
  if (out_.diagnostics.size() < max_diagnostics) {
    out_.diagnostics.push_back(Diagnostic{line_, std::move(reason)});
  } else {
    out_.unlisted++;
  }
}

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
  long long expected = 6 * 2 + 6 * (2 * threads + 2);
  long long found = 0;
  for (const Figure& figure : out_.figures) {
    if (figure.key.scope != Scope::thread || figure.key.thread < threads) found++;
  }
  if (found < expected) {
    note(concat({std::to_string(expected - found), " of ", std::to_string(expected),
                 " figures missing (the report ends at line ", std::to_string(last_line), ")"}));
  }
  return std::move(out_);
}

}  // namespace

ParsedReport parse_report(std::string_view text) {
  Parser parser;
  int number = 0;
  for (std::string_view line : split_at(text, '\n')) parser.line(++number, line);
  return parser.finish(number);
}

}  // namespace results
