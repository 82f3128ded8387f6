// The report's grammar: headings set the phase (single or multi-thread) and
// the test section; figure lines are placed by their wording and by the
// time line before them, which says whether a transfer was a write or a read.
#include "results/reading/report_parser.hpp"

#include <cmath>
#include <map>

#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/number.hpp"
#include "results/reading/report_lines.hpp"
#include "results/reading/words.hpp"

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
  std::optional<Test> aggregate_test;     // whose aggregate improvement comes next
  std::optional<Test> span_test;          // whose clock uncertainty comes next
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
  void process_count(std::string_view word);
  void host(Scope scope, int rank, std::string_view word);
  void aggregate_span(std::optional<Direction> direction, std::string_view word);
  void clock_uncertainty(std::optional<Test> span_test, std::string_view word);

  void files_figure(Scope scope, int thread, Quantity quantity, std::string_view word);
  void time_figure(Scope scope, int thread, Direction direction, std::string_view word);
  void rate_figure(const std::optional<FigureKey>& pending, Scope scope, int thread,
                   std::string_view word);
  void overall_rate(Scope scope, Direction direction, std::string_view word);
  void total_megabytes(Scope scope, Direction direction, std::string_view word);
  void megabytes(std::optional<FigureKey> rate_key, std::string_view word);
  void improvement(Scope scope, std::optional<Test> total_test, std::string_view word);

  std::optional<Test> file_handling_test();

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
  // Host names by rank as the lines give them; they become out_.hosts only
  // once every process has one, so that no count written in the file sizes
  // anything.
  std::map<int, std::string> hosts_;
  int process_count_line_ = 0;
};

void Parser::line(int number, std::string_view text) {
  line_ = number;
  if (text.ends_with('\r')) text.remove_suffix(1);
  std::vector<std::string_view> words = split_words(text);
  if (words.empty()) return;
  std::size_t first = 0;
  int thread = -1;
  Scope scope = Scope::single;
  // A thread's lines start with "Thread:N", an MPI process's with "Rank:N".
  for (auto [prefix, numbered] : {std::pair{std::string_view("Thread:"), Scope::thread},
                                  std::pair{std::string_view("Rank:"), Scope::rank}}) {
    if (!words[0].starts_with(prefix)) continue;
    std::optional<int> number = parse_count(words[0].substr(prefix.size()));
    if (!number) {
      note(concat({"bad ", numbered == Scope::thread ? "thread" : "rank", " number in \"",
                   excerpt(text, 60), "\""}));
      return;
    }
    first = 1;
    thread = *number;
    scope = numbered;
  }
  std::optional<LineMatch> match = classify_line(words, first);
  if (!match) {
    note(concat({"unrecognised line \"", excerpt(text, 60), "\""}));
    return;
  }
  const Context before = context_;
  end_context(match->kind);
  handle(*match, scope, thread, before);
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
    case LineKind::aggregate_writing:
    case LineKind::aggregate_reading:
      context_.pending_rate.reset();
      break;
    case LineKind::total_writing_megabytes:
    case LineKind::total_reading_megabytes:
    case LineKind::aggregate_writing_megabytes:
    case LineKind::aggregate_reading_megabytes:
      // Outside the multi-thread phase it is ignored and the MB line of the
      // transfer before it may still follow.
      if (phase_ == Phase::multi) context_.pending_rate.reset();
      break;
    case LineKind::improvement:
      context_.overall_test.reset();
      break;
    case LineKind::aggregate_improvement:
      context_.aggregate_test.reset();
      break;
    case LineKind::clock_uncertainty:
      context_.span_test.reset();
      break;
    default:
      break;
  }
}

// Scope is single, thread or rank as the line's prefix says; lines that
// only appear without a prefix and speak of all threads or processes are
// overall or aggregate.
void Parser::handle(const LineMatch& match, Scope scope, int thread, const Context& before) {
  switch (match.kind) {
    case LineKind::banner:
    case LineKind::thread_cap:
    case LineKind::left_out:
    case LineKind::no_totals:
      return;
    case LineKind::clock_uncertainty:
      return clock_uncertainty(before.span_test, match.word);
    case LineKind::process_count:
      return process_count(match.word);
    case LineKind::host:
      return host(scope, thread, match.word);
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
      return overall_rate(Scope::overall, Direction::write, match.word);
    case LineKind::overall_reading:
      return overall_rate(Scope::overall, Direction::read, match.word);
    case LineKind::total_writing_megabytes:
      return total_megabytes(Scope::overall, Direction::write, match.word);
    case LineKind::total_reading_megabytes:
      return total_megabytes(Scope::overall, Direction::read, match.word);
    case LineKind::improvement:
      return improvement(Scope::overall, before.overall_test, match.word);
    case LineKind::aggregate_span:
      return aggregate_span(std::nullopt, match.word);
    case LineKind::aggregate_span_writing:
      return aggregate_span(Direction::write, match.word);
    case LineKind::aggregate_span_reading:
      return aggregate_span(Direction::read, match.word);
    case LineKind::aggregate_processed:
      return files_figure(Scope::aggregate, -1, Quantity::files_per_second, match.word);
    case LineKind::aggregate_writing:
      return overall_rate(Scope::aggregate, Direction::write, match.word);
    case LineKind::aggregate_reading:
      return overall_rate(Scope::aggregate, Direction::read, match.word);
    case LineKind::aggregate_writing_megabytes:
      return total_megabytes(Scope::aggregate, Direction::write, match.word);
    case LineKind::aggregate_reading_megabytes:
      return total_megabytes(Scope::aggregate, Direction::read, match.word);
    case LineKind::aggregate_improvement:
      return improvement(Scope::aggregate, before.aggregate_test, match.word);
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

void Parser::process_count(std::string_view word) {
  std::optional<int> count = parse_count(word);
  if (!count || *count == 0) {
    note(concat({"bad process count \"", excerpt(word, 30), "\""}));
  } else if (out_.processes) {
    note("a second process count");
  } else {
    out_.processes = count;
    process_count_line_ = line_;
  }
}

// A process's host name, kept by rank; only an MPI report names hosts.
void Parser::host(Scope scope, int rank, std::string_view word) {
  if (scope != Scope::rank) {
    note("a host line of a thread rather than of a process");
    return;
  }
  if (!out_.processes || rank >= *out_.processes) {
    note(concat({"host of rank ", std::to_string(rank), " beyond the process count"}));
    return;
  }
  if (!hosts_.emplace(rank, word).second) {
    note(concat({"a second host of rank ", std::to_string(rank)}));
  }
}

std::optional<Test> Parser::file_handling_test() {
  if (section_ == Section::streams) return Test::files_streams;
  if (section_ == Section::descriptors) return Test::files_descriptors;
  return std::nullopt;
}

void Parser::files_figure(Scope scope, int thread, Quantity quantity, std::string_view word) {
  std::optional<Test> test = file_handling_test();
  if (!test) {
    note("file-handling figure outside a file-handling section");
    return;
  }
  if (!phase_allows(scope)) return;
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, scope, thread, quantity}, *value);
    if (scope == Scope::overall) context_.overall_test = test;
    if (scope == Scope::aggregate) context_.aggregate_test = test;
  }
}

// The time from the earliest start to the latest end of an MPI test: of the
// file-handling test of the section, or of the transfer the wording names.
void Parser::aggregate_span(std::optional<Direction> direction, std::string_view word) {
  std::optional<Test> test = direction ? transfer_test(*direction) : file_handling_test();
  if (!test) {
    note("aggregate span outside a section of its test");
    return;
  }
  if (!phase_allows(Scope::aggregate)) return;
  context_.span_test = test;
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, Scope::aggregate, -1, Quantity::seconds}, *value);
  }
}

// How well the clock offsets were known when the aggregate span just before
// was measured.
void Parser::clock_uncertainty(std::optional<Test> span_test, std::string_view word) {
  if (!span_test) {
    note("clock uncertainty without an aggregate span before it");
    return;
  }
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*span_test, Scope::aggregate, -1, Quantity::clock_uncertainty}, *value);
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

// An overall (summed) or aggregate transfer rate.
void Parser::overall_rate(Scope scope, Direction direction, std::string_view word) {
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note(concat({scope_name(scope), " transfer rate outside a writing-and-reading section"}));
    return;
  }
  if (!phase_allows(scope)) return;
  (scope == Scope::aggregate ? context_.aggregate_test : context_.overall_test) = test;
  FigureKey key{*test, scope, -1, Quantity::bytes_per_second};
  context_.pending_rate = key;
  if (std::optional<double> value = number(word, 6)) record(key, *value);
}

void Parser::total_megabytes(Scope scope, Direction direction, std::string_view word) {
  std::optional<Test> test = transfer_test(direction);
  if (!test) {
    note(concat({scope == Scope::aggregate ? "aggregate" : "total",
                 " transfer rate outside a writing-and-reading section"}));
  } else if (phase_allows(scope)) {
    (scope == Scope::aggregate ? context_.aggregate_test : context_.overall_test) = test;
    megabytes(FigureKey{*test, scope, -1, Quantity::bytes_per_second}, word);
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

// The ratio of the overall or aggregate rate before it to the single rate.
void Parser::improvement(Scope scope, std::optional<Test> test, std::string_view word) {
  if (std::optional<Test> files = file_handling_test()) test = files;
  if (!test) {
    note(concat({"improvement ratio without an ", scope_name(scope), " rate before it"}));
    return;
  }
  if (!phase_allows(scope)) return;
  if (std::optional<double> value = number(word)) {
    record(FigureKey{*test, scope, -1, Quantity::improvement}, *value);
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
  // Thread and rank figures belong to their own kind of report.
  if ((scope == Scope::rank && !out_.processes) || (scope == Scope::thread && out_.processes)) {
    note(scope == Scope::rank ? "process figure in a report without a process count"
                              : "thread figure in an MPI report");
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
  if (key.scope == Scope::rank && out_.processes && key.thread >= *out_.processes) {
    note(concat({"rank ", std::to_string(key.thread), " beyond the process count of ",
                 std::to_string(*out_.processes)}));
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
  // An MPI report names every process's host right after the count; a
  // count without that many host lines is not backed by the file, which is
  // then of no use (its figures could not be told apart from invented ones).
  if (out_.processes && hosts_.size() < static_cast<std::size_t>(*out_.processes)) {
    line_ = process_count_line_;
    note(concat({"process count ", std::to_string(*out_.processes), " with only ",
                 std::to_string(hosts_.size()), " host line", hosts_.size() == 1 ? "" : "s",
                 ": the file cannot back it"}));
    out_.figures.clear();
    return std::move(out_);
  }
  if (out_.processes) {
    out_.hosts.reserve(hosts_.size());
    for (auto& [rank, host] : hosts_) out_.hosts.push_back(std::move(host));
  }
  line_ = 0;
  if (out_.figures.empty()) return std::move(out_);
  if (!out_.threads && !out_.processes) {
    note("no \"Thread(s):\" line: the thread count is unknown");
    return std::move(out_);
  }
  // Per test: single time and rate, plus each thread's (or process's) and
  // the overall rate and improvement; file handling has no overall time,
  // transfers neither. An MPI run adds the aggregate's span, clock
  // uncertainty, rate and improvement.
  const bool mpi = out_.processes.has_value();
  const Scope numbered = mpi ? Scope::rank : Scope::thread;
  long long width = mpi ? *out_.processes : *out_.threads;
  long long expected = 6 * 2 + 6 * (2 * width + 2) + (mpi ? 6 * 4 : 0);
  long long found = 0;
  for (const Figure& figure : out_.figures) {
    if (figure.key.scope != numbered || figure.key.thread < width) found++;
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
