// comparison.json and blocks.csv as untrusted input: every field checked
// before it is believed, a row that fails a check left out and told.
#include "results/reading/blocks_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>

#include "common/signal_names.hpp"
#include "results/model/concat.hpp"
#include "results/model/histogram.hpp"
#include "results/reading/bounded_file.hpp"
#include "results/reading/csv_cursor.hpp"
#include "results/reading/csv_guard.hpp"
#include "results/reading/environment_file.hpp"
#include "results/reading/json_object.hpp"
#include "results/reading/latency_file.hpp"
#include "results/reading/number.hpp"

namespace results::blocks {

namespace {

using Json = nlohmann::json;

// Loads a paired-blocks comparison from its directory into one BlocksComparison, with the problems
// met along the way as text. comparison.json is parsed first, because its directories, threads,
// processes and hosts are what the rows of blocks.csv and latency.csv are checked against. A file
// refused whole ends the load without a comparison, while a bad row is only dropped and told. The
// environment files come last and cannot stop the load.
constexpr std::size_t fields_per_row = 9;
// The nine common fields, then at indices 9 to 12 the four that clients_fields reads.
constexpr std::size_t fields_per_clients_row = 13;
constexpr int max_threads = 4096;

// The whole word has to be digits: "12x" stops before the end, an empty word or one too large for
// 64 bits sets ec, and "0" or "-3" fails the sign test.
std::optional<std::int64_t> positive_count(std::string_view word) {
  std::int64_t value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end || value <= 0) return std::nullopt;
  return value;
}

// Zero is refused along with negatives, because rate_contradiction divides by the seconds.
std::optional<double> positive_finite(std::string_view word) {
  std::optional<double> value = parse_number(word);
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

// Why a row's rate contradicts its count and seconds, or nothing when it
// does not. A single-thread block's rate is count / seconds; a team's is
// the sum of its threads' rates (count / each thread's seconds) with the
// longest thread's seconds, so it lies between threads x count / seconds
// and max_team_rate_factor times that.
std::optional<std::string> rate_contradiction(Scope scope, std::int64_t count, double seconds,
                                              double rate, int threads) {
  // Both operands are above 0, as block_of checks them before calling. Very small seconds can
  // still push the quotient to infinity, hence the isfinite tests below.
  const double base = static_cast<double>(count) / seconds;
  // An MPI job's: process 0's count / seconds, or every process's count
  // over the window (threads then holds the processes).
  if (scope == Scope::one_client || scope == Scope::all_clients) {
    // With a count of 1000, 2 seconds and 4 processes, base is 500: a one-client row should show
    // 500 and an all-clients row 2000, give or take the relative rate_rounding.
    const double expected = (scope == Scope::one_client ? 1.0 : threads) * base;
    if (std::isfinite(expected) && std::abs(rate - expected) <= rate_rounding * expected) {
      return std::nullopt;
    }
    return scope == Scope::one_client ? "a rate that is not its count / seconds"
                                      : concat({"a rate that is not ", std::to_string(threads),
                                                " processes x count / seconds"});
  }
  // For a team of 4 threads with a count of 1000 in 2 seconds, low is 2000 and high is 2000 times
  // max_team_rate_factor. For a single thread both ends are 500, so only the rounding slack is
  // left between them.
  const double low = (scope == Scope::single ? 1.0 : threads) * base;
  const double high = (scope == Scope::single ? 1.0 : threads * max_team_rate_factor) * base;
  const double slack = rate_rounding * low;
  // An infinite low is a contradiction whatever the rate; comparing against it would tell nothing
  // about the row.
  if (std::isfinite(low) && rate >= low - slack && rate <= high + rate_rounding * high) {
    return std::nullopt;
  }
  if (scope == Scope::single) return "a rate that is not its count / seconds";
  return concat({"a rate outside ", std::to_string(threads), " to ",
                 format_significant(threads * max_team_rate_factor, 6), " times count / seconds (",
                 std::to_string(threads), " threads)"});
}

// A block from a row's fields (fields_per_row of them, or one fewer in a
// file without the rounds' wall time), or why not.
// The row's scope when it is one of the comparison's two: an MPI job's
// (clients) or one client's.
std::optional<Scope> admitted_scope(std::string_view word, bool clients) {
  const std::optional<Scope> scope = scope_of(word);
  if (!scope) return std::nullopt;
  // A known scope of the other kind of comparison is refused as well, so an overall row cannot
  // enter an MPI job's blocks.
  const std::array<Scope, 2> admitted = figure_scopes(clients);
  if (*scope != admitted[0] && *scope != admitted[1]) return std::nullopt;
  return scope;
}

// What an all-clients row adds, checked: the sum of the processes'
// rates at least the aggregate, a process of the job, a spread of the
// spans from 1 up, the clock's uncertainty from 0 up. A one-client row
// holds 0, -1, 0, 0.
bool clients_fields(const std::vector<std::string>& fields, int processes, Block& block,
                    std::string& reason) {
  const std::optional<double> sum = parse_number(fields[9]);
  const std::optional<double> last = parse_number(fields[10]);
  const std::optional<double> spread = parse_number(fields[11]);
  const std::optional<double> clock = parse_number(fields[12]);
  // The last rank needs no finiteness test here: infinity and NaN fail the comparisons made on it
  // further down, in either scope.
  if (!sum || !last || !spread || !clock || !std::isfinite(*sum) || !std::isfinite(*spread) ||
      !std::isfinite(*clock)) {
    reason = "an all-clients field that is not a number";
    return false;
  }
  if (block.scope == Scope::one_client) {
    // The placeholders must match exactly, and the block's own four fields are then left as they
    // were constructed.
    if (*sum != 0 || *last != -1 || *spread != 0 || *clock != 0) {
      reason = "a one-client row with all-clients fields";
      return false;
    }
    return true;
  }
  // The slack is relative to the aggregate, so a sum that equals it but was rounded slightly lower
  // still passes.
  if (*sum < block.rate * (1 - rate_rounding)) {
    reason = "a sum of the processes' rates below the aggregate";
  } else if (*last < 0 || *last >= processes || *last != std::floor(*last)) {
    // The rank was parsed as a floating-point number, so 2.5 has to be refused before the cast
    // below would cut it to 2. With 4 processes, 0 to 3 pass.
    reason = "a last process that is not one of the job's";
  } else if (*spread < 1 - rate_rounding) {
    reason = "a longest span shorter than the median";
  } else if (*clock < 0) {
    reason = "a clock uncertainty below 0";
  } else {
    // The block is filled in only after the four checks have passed, so a refused row leaves it
    // unchanged. The rank is below processes here and fits an int.
    block.rate_sum = *sum;
    block.last_rank = static_cast<int>(*last);
    block.slowest_to_median = *spread;
    block.clock_uncertainty = *clock;
    return true;
  }
  return false;
}

// Turns one row into a Block by converting the fields first and then walking a chain of checks,
// where the first failure sets the reason. The context comes from comparison.json: the label must
// be one of its directories, the position must fit the round's order, and the rate must agree with
// count and seconds. processes above 0 selects the MPI scopes and the four extra fields.
std::optional<Block> block_of(const std::vector<std::string>& fields,
                              const std::vector<std::string>& directories, int threads,
                              int processes, std::size_t expected_fields, std::string& reason) {
  // This has to come first: the code below indexes the fields without further bounds checks, up to
  // fields[12] in clients_fields.
  if (fields.size() != expected_fields) {
    reason = concat({std::to_string(fields.size()), " fields where ",
                     std::to_string(expected_fields), " belong"});
    return std::nullopt;
  }
  // The guard is taken off before comparing, since comparison.json holds the plain labels. The
  // view points into fields[0], and the Block gets its own copy.
  const std::string_view label = without_csv_guard(fields[0]);
  std::size_t directory = 0;
  while (directory < directories.size() && directories[directory] != label) directory++;
  // The search ran off the end. Otherwise directory is the label's index, which the position check
  // below compares with the round's order.
  if (directory == directories.size()) {
    reason = "a directory the comparison does not name";
    return std::nullopt;
  }
  // These conversions may come out empty; none is dereferenced until the chain below has tested
  // it.
  const std::optional<Test> test = test_of(fields[1]);
  const std::optional<Scope> scope = admitted_scope(fields[2], processes > 0);
  const std::optional<int> round = parse_count(fields[3]);
  const std::optional<int> position = parse_count(fields[4]);
  const std::optional<std::int64_t> count = positive_count(fields[5]);
  const std::optional<double> seconds = positive_finite(fields[6]);
  const std::optional<double> rate = positive_finite(fields[7]);
  // 0: the round's wall time not known.
  const double round_seconds = fields.size() > 8 ? parse_number(fields[8]).value_or(-1.0) : 0.0;
  // An unreadable ninth field became -1 and fails here, while a row without that field got 0 and
  // passes as not known.
  const bool round_seconds_ok = std::isfinite(round_seconds) && round_seconds >= 0;
  // The order of this chain matters: later branches dereference what earlier ones have shown to be
  // present, and the reason told is that of the first check that fails.
  if (!test)
    reason = "an unknown test";
  else if (!scope)
    reason = processes > 0 ? "a scope other than one-client or all-clients"
                           : "a scope other than single or overall";
  else if (!round)
    reason = "a round that is no count";
  else if (!position || static_cast<std::size_t>(*position) >= 2 * directories.size()) {
    // A round has two positions per directory, so 3 directories allow 0 to 5. The next branch uses
    // the position as an index, so a larger one must stop here.
    reason = "a position outside the round";
  } else if (round_order(static_cast<int>(directories.size()),
                         *round)[static_cast<std::size_t>(*position)] !=
             static_cast<int>(directory)) {
    // round_order gives the directory index due at each position of this round. A row with a known
    // label is still refused when its position is due to another directory.
    reason = "a position that belongs to another directory";
  } else if (!count)
    reason = "a count that is not a positive integer";
  else if (!seconds)
    reason = "seconds that are not a positive number";
  else if (!rate)
    reason = "a rate that is not a positive number";
  else if (std::optional<std::string> why = rate_contradiction(
               *scope, *count, *seconds, *rate, processes > 0 ? processes : threads)) {
    // The count, seconds and rate are known to be positive by now. For an MPI job the check is
    // given the processes in place of the threads.
    reason = std::move(*why);
  } else if (!round_seconds_ok) {
    reason = "a round's wall time that is not a number from 0 up";
  } else {
    // The fields are set by position, so this list has to follow the order in which Block declares
    // its members.
    Block block{std::string(label), *test, *scope,       *round, *position, *count,
                *seconds,           *rate, round_seconds};
    // Without processes the block is complete and clients_fields is not called. With them, a false
    // result falls through to the empty return, the reason already set.
    if (processes == 0 || clients_fields(fields, processes, block, reason)) return block;
  }
  return std::nullopt;
}

// The test and scope an entry of comparison.json's lists names.
std::optional<std::pair<Test, Scope>> figure_of(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto test = entry.find("test");
  auto scope = entry.find("scope");
  // The type has to be known before get<std::string> below, which throws on a value that is not a
  // string.
  if (test == entry.end() || !test->is_string() || scope == entry.end() || !scope->is_string()) {
    return std::nullopt;
  }
  const std::optional<Test> which = test_of(test->get<std::string>());
  const std::optional<Scope> where = scope_of(scope->get<std::string>());
  if (!which || !where) return std::nullopt;
  return std::pair{*which, *where};
}

// Reads a required number within low to high. The upper end is included, and the lower one too
// unless low_open is set: with 0, 1 and low_open, 0 is refused and 1 accepted. On failure the
// problem is set and nothing returned, which lets callers chain several reads and keep the first
// problem.
std::optional<double> number_field(const Json& json, const char* name, double low, double high,
                                   bool low_open, std::string& problem) {
  auto at = json.find(name);
  if (at == json.end()) {
    problem = concat({"\"", name, "\" is missing"});
    return std::nullopt;
  }
  // Integers count as numbers too, so both 5 and 5.0 are read as a double.
  if (!at->is_number()) {
    problem = concat({"\"", name, "\" is not a number"});
    return std::nullopt;
  }
  const double value = at->get<double>();
  if (!std::isfinite(value)) {
    problem = concat({"\"", name, "\" is not finite"});
    return std::nullopt;
  }
  if (value < low || (low_open && value == low) || value > high) {
    problem = concat({"\"", name, "\" is out of range"});
    return std::nullopt;
  }
  return value;
}

// comparison.json's list `name` of figures (absent or null: none), at
// most two per test, each an object with the figure's test and scope that
// entry_of(entry, figure) reads the rest of, or nothing when a field is
// missing or wrong. False, with the problem said, when the list or an
// entry is not what it should be.
template <typename Entry, typename EntryOf>
bool read_figures(const Json& json, const char* name, const char* fields, EntryOf entry_of,
                  std::vector<Entry>& into, std::string& problem) {
  auto list = json.find(name);
  if (list == json.end() || list->is_null()) return true;
  // The limit follows all_tests, but the 12 in the message is written out and has to be changed
  // with it.
  if (!list->is_array() || list->size() > all_tests.size() * 2) {
    problem = concat({"\"", name, "\" is not a list of at most 12 figures"});
    return false;
  }
  for (const Json& entry : *list) {
    const std::optional<std::pair<Test, Scope>> figure = figure_of(entry);
    // An entry without a known test and scope is not passed to entry_of, which relies on having
    // both.
    std::optional<Entry> read = figure ? entry_of(entry, *figure) : std::nullopt;
    if (!read) {
      // This replaces whatever number_field said about the entry, so the message names the list
      // and the fields it needs instead of the one field that failed.
      problem = concat({"\"", name, "\" holds an entry without test, scope, ", fields});
      return false;
    }
    // Entries before a bad one have already been added by then, so the vector is of use only when
    // the result is true.
    into.push_back(std::move(*read));
  }
  return true;
}

// "DIR/NAME" as the problems tell it.
std::string joined(const std::string& directory, const char* name) {
  return (std::filesystem::path(directory) / name).string();
}

// A file's rows left out, as "FILE:LINE: reason" for those told and one
// line for the rest.
void tell_left_out(const std::string& path, const std::vector<std::string>& told,
                   std::size_t left_out, std::vector<std::string>& problems) {
  for (const std::string& line : told) problems.push_back(concat({path, ":", line}));
  // left_out counts the told rows as well: with 25 left out and 20 told, the last line says 5
  // more.
  if (left_out > told.size()) {
    problems.push_back(
        concat({path, ": ", std::to_string(left_out - told.size()), " more rows left out"}));
  }
}

// Words a failed read for the problem list. No failure gives an empty text, and
// load_blocks_comparison relies on that to decide whether to parse.
std::string failure_text(const BoundedFile& file, std::size_t limit) {
  switch (file.failure) {
    case BoundedFile::Failure::none:
      return "";
    case BoundedFile::Failure::open:
      return concat({"cannot open: ", std::strerror(file.error)});
    case BoundedFile::Failure::status:
    case BoundedFile::Failure::directory:
    case BoundedFile::Failure::not_regular:
      return "not a regular file";
    case BoundedFile::Failure::read:
      return concat({"cannot read: ", std::strerror(file.error)});
    case BoundedFile::Failure::too_large:
      // Shifting by 10 divides by 1024, so a limit of 1048576 bytes reads as 1024 KiB.
      return concat({"larger than ", std::to_string(limit >> 10), " KiB"});
  }
  return "unreadable";
}

// The rows of DIR/NAME, read (at most limit bytes, never through a link)
// and parsed; the rows left out told in problems. Nothing, with the
// reason told, when the file cannot be read or is refused whole.
template <typename Row, typename Parse>
std::optional<std::vector<Row>> read_table(const std::string& directory, const char* name,
                                           std::size_t limit, std::vector<std::string>& problems,
                                           Parse parse) {
  const std::string path = joined(directory, name);
  const BoundedFile file = read_bounded_file(path, limit, Links::refuse);
  if (file.failure != BoundedFile::Failure::none) {
    problems.push_back(concat({path, ": ", failure_text(file, limit)}));
    return std::nullopt;
  }
  CsvTable<Row> table = parse(file.text);
  // A refused table differs from one with bad rows: nothing of it is used, and the caller gets no
  // rows at all instead of an empty list.
  if (!table.refused.empty()) {
    problems.push_back(concat({path, ": ", table.refused}));
    return std::nullopt;
  }
  // A file with rows left out still counts as read; the caller learns of them only through
  // problems.
  tell_left_out(path, table.problems, table.rows_left_out, problems);
  // rows is a member, not a local variable, so without the move the return would copy it.
  return std::move(table.rows);
}

}  // namespace

// A label becomes one component of the path to its environment.json. A slash, "." or ".." would
// lead to some other folder, and a NUL would end the path early once it is passed on as a C
// string.
bool is_folder_label(std::string_view label) {
  return !label.empty() && label.size() <= max_label_bytes && label != "." && label != ".." &&
         label.find('/') == std::string_view::npos && label.find('\0') == std::string_view::npos;
}

// Checks the document key by key and returns at the first fault with the problem set, so a caller
// never sees a half-filled comparison. Some steps depend on earlier ones: the hosts are counted
// against the processes, and the latency part decides how few directories are allowed. Keys not
// looked up here are ignored.
std::optional<BlocksComparison> parse_comparison_json(std::string_view text, std::string& problem) {
  std::optional<Json> parsed = parse_json_object(text, problem);
  if (!parsed) return std::nullopt;
  const Json& json = *parsed;
  auto method = json.find("method");
  if (method == json.end()) {
    problem = "\"method\" is missing";
    return std::nullopt;
  }
  if (!method->is_string() || *method != "blocks") {
    problem = "not a paired-blocks comparison (\"method\" is not \"blocks\")";
    return std::nullopt;
  }
  BlocksComparison comparison;
  // Each read runs only when the one before it succeeded. The problem thus stays that of the first
  // bad number, and testing block alone covers the five.
  std::optional<double> alpha = number_field(json, "alpha", 0, 1, true, problem);
  std::optional<double> margin =
      alpha ? number_field(json, "margin_percent", 0, 1e6, false, problem) : std::nullopt;
  std::optional<double> precision =
      margin ? number_field(json, "precision_percent", 0, 1e6, true, problem) : std::nullopt;
  std::optional<double> time =
      precision ? number_field(json, "time_budget_seconds", 0, 1e9, false, problem) : std::nullopt;
  std::optional<double> block =
      time ? number_field(json, "block_seconds", 0, 1e6, true, problem) : std::nullopt;
  if (!block) return std::nullopt;
  // number_field includes its upper bound, so an alpha of exactly 1 has to be refused here.
  if (*alpha >= 1) {
    problem = "\"alpha\" is out of range";
    return std::nullopt;
  }
  comparison.settings = {*alpha, *margin, *precision};
  comparison.time_budget_seconds = *time;
  comparison.block_seconds = *block;

  auto threads = json.find("threads");
  // Only a non-negative integer literal is unsigned to the JSON library, so -1, 2.5 and even 2.0
  // are refused. The short-circuit keeps get from running on another type.
  if (threads == json.end() || !threads->is_number_unsigned() ||
      threads->get<std::uint64_t>() < 1 || threads->get<std::uint64_t>() > max_threads) {
    problem = "\"threads\" is not a count from 1 to 4096";
    return std::nullopt;
  }
  comparison.threads = static_cast<int>(threads->get<std::uint64_t>());

  // An MPI job's: its processes and each one's host, in rank order.
  if (auto processes = json.find("processes"); processes != json.end()) {
    // The hosts are required only beside "processes"; without that key they are not looked at.
    auto hosts = json.find("hosts");
    if (!processes->is_number_unsigned() || processes->get<std::uint64_t>() < 1 ||
        processes->get<std::uint64_t>() > static_cast<std::uint64_t>(max_processes)) {
      problem = "\"processes\" is not a count from 1 to 65536";
      return std::nullopt;
    }
    comparison.processes = static_cast<int>(processes->get<std::uint64_t>());
    // One host per process lets a rank serve as an index into hosts, which is how find_stragglers
    // turns a block's last_rank into a name. The same host may appear many times.
    if (hosts == json.end() || !hosts->is_array() ||
        hosts->size() != static_cast<std::size_t>(comparison.processes)) {
      problem = "\"hosts\" is not a list of a host per process";
      return std::nullopt;
    }
    for (const Json& host : *hosts) {
      // get_ref throws on a value of another type, so is_string has to be tested first.
      if (!host.is_string() || host.get_ref<const std::string&>().empty() ||
          host.get_ref<const std::string&>().size() > max_label_bytes) {
        problem = "\"hosts\" holds an entry that is not a host name of 1 to 255 bytes";
        return std::nullopt;
      }
      comparison.hosts.push_back(host.get<std::string>());
    }
  }

  auto latency = json.find("latency");
  if (latency != json.end() && !latency->is_null()) {
    if (!latency->is_object()) {
      problem = "\"latency\" is not null or an object";
      return std::nullopt;
    }
    // Each field of the scheme must be present and equal to the value used here, because bucket
    // numbers written under another scheme would stand for other latencies.
    for (const latency::SchemeField& field : latency::latency_scheme) {
      auto found = latency->find(std::string(field.key));
      if (found == latency->end() || !found->is_number_unsigned() ||
          found->get<std::uint64_t>() != field.value) {
        problem = concat({"\"latency\" holds a bucket scheme this version does not read (",
                          field.key, " is not ", std::to_string(field.value), ")"});
        return std::nullopt;
      }
    }
    // The clock step may be absent, which leaves clock_step_ns at its initial value; when present
    // it must be within range.
    if (auto step = latency->find(std::string(latency::clock_step_key)); step != latency->end()) {
      if (!step->is_number_unsigned() || step->get<std::uint64_t>() > latency::max_clock_step_ns) {
        problem = concat({"\"latency\" holds a ", latency::clock_step_key,
                          " that is not a count of nanoseconds from 0 to 1000000"});
        return std::nullopt;
      }
      comparison.clock_step_ns = step->get<std::uint64_t>();
    }
    // Set once the scheme is accepted. It lowers the number of directories needed below and makes
    // load_blocks_comparison read latency.csv.
    comparison.latency_measured = true;
  }

  // One directory alone is a latency comparison's: its distributions.
  const std::size_t fewest = comparison.latency_measured ? 1 : 2;
  auto directories = json.find("directories");
  if (directories == json.end() || !directories->is_array() || directories->size() < fewest ||
      directories->size() > max_directories) {
    problem = comparison.latency_measured ? "\"directories\" is not a list of 1 to 64 labels"
                                          : "\"directories\" is not a list of 2 to 64 labels";
    return std::nullopt;
  }
  for (const Json& label : *directories) {
    if (!label.is_string() || !is_folder_label(label.get_ref<const std::string&>())) {
      problem = "\"directories\" holds a label that cannot name a folder";
      return std::nullopt;
    }
    // block_of finds a row's directory by its label and takes the first match, so a second
    // directory of the same name could not be told apart. With at most 64 labels the nested loop
    // stays cheap.
    for (const std::string& earlier : comparison.directories) {
      if (earlier == label.get_ref<const std::string&>()) {
        problem = "\"directories\" names a label twice";
        return std::nullopt;
      }
    }
    // The order of the list is kept: a directory's index here is the one that round_order is
    // compared with.
    comparison.directories.push_back(label.get<std::string>());
  }

  auto stopped = json.find("stopped_signal");
  if (stopped != json.end() && !stopped->is_null()) {
    // A value that is not a string ends up as no number, and so gets the same message as an
    // unknown name.
    const std::optional<int> number =
        stopped->is_string() ? signal_number(stopped->get_ref<const std::string&>()) : std::nullopt;
    if (!number) {
      problem = "\"stopped_signal\" is not null, a signal's name (";
      for (const SignalName& known : ending_signals) {
        // The first known signal opens the list with a bare quote and the following ones put a
        // comma before theirs.
        problem +=
            concat({known.number == ending_signals[0].number ? "\"" : ", \"", known.name, "\""});
      }
      problem +=
          concat({") or \"signal N\" (N from 1 to ", std::to_string(largest_signal_number), ")"});
      return std::nullopt;
    }
    comparison.stopped_by = *number;
  }

  using Figure = std::pair<Test, Scope>;
  // These two readers are handed to read_figures, which supplies the test and scope already
  // checked.
  auto overrun_of = [&](const Json& entry, const Figure& figure) -> std::optional<Overrun> {
    std::optional<double> share = number_field(entry, "share_seconds", 0, 1e9, false, problem);
    std::optional<double> took =
        share ? number_field(entry, "seconds", 0, 1e9, false, problem) : std::nullopt;
    if (!took) return std::nullopt;
    return Overrun{figure.first, figure.second, *share, *took};
  };
  auto unfinished_of = [&](const Json& entry, const Figure& figure) -> std::optional<Unfinished> {
    auto rounds = entry.find("rounds");
    // The upper bound also makes the later cast to int fit. When the count is bad, left and needed
    // are not read and the entry is refused.
    const bool counted = rounds != entry.end() && rounds->is_number_unsigned() &&
                         rounds->get<std::uint64_t>() <= 1000000;
    std::optional<double> left =
        counted ? number_field(entry, "left_seconds", 0, 1e9, false, problem) : std::nullopt;
    std::optional<double> needed =
        left ? number_field(entry, "needed_seconds", 0, 1e9, false, problem) : std::nullopt;
    if (!needed) return std::nullopt;
    // A latency figure's planned rounds, absent from files written before
    // they were kept: 0, not known.
    auto planned = entry.find("planned_rounds");
    // Only an absent key means not known. A null is not an unsigned number, so it refuses the
    // entry, unlike a null in place of the whole list.
    if (planned != entry.end() &&
        (!planned->is_number_unsigned() || planned->get<std::uint64_t>() > 1000000)) {
      return std::nullopt;
    }
    const int planned_rounds =
        planned == entry.end() ? 0 : static_cast<int>(planned->get<std::uint64_t>());
    return Unfinished{figure.first, figure.second, static_cast<int>(rounds->get<std::uint64_t>()),
                      *left,        *needed,       planned_rounds};
  };
  // The lists are read in this order and the first bad one stops the rest. Both unfinished lists
  // share one reader, so planned_rounds is accepted in either.
  if (!read_figures<Overrun>(json, "overruns", "share_seconds and seconds", overrun_of,
                             comparison.overruns, problem) ||
      !read_figures<Unfinished>(json, "unfinished", "rounds, left_seconds and needed_seconds",
                                unfinished_of, comparison.unfinished, problem) ||
      !read_figures<Unfinished>(json, "latency_unfinished",
                                "rounds, left_seconds and needed_seconds (planned_rounds a count "
                                "when given)",
                                unfinished_of, comparison.latency_unfinished, problem)) {
    return std::nullopt;
  }
  return comparison;
}

// Picks the row layout by the header, then has read_csv_table run block_of on the rows. The
// directories, threads and processes must come from the comparison.json beside the file, as they
// decide which rows are accepted.
BlocksTable parse_blocks_csv(std::string_view text, const std::vector<std::string>& directories,
                             int threads, int processes) {
  const auto [header, body] = split_header(text);
  // The header without the rounds' wall time is accepted for a comparison without processes only;
  // an MPI job has to have the full clients' header.
  const bool old_header = processes == 0 && header == blocks_csv_header_without_round_seconds;
  const std::string_view wanted = processes > 0 ? blocks_csv_header_of_clients : blocks_csv_header;
  if (header != wanted && !old_header) {
    BlocksTable table;
    table.refused = concat({"the first line is not \"", wanted, "\""});
    return table;
  }
  // The width is fixed for the whole file: 13 fields for an MPI job, 8 under the old header, 9
  // otherwise. A file cannot mix rows of different widths.
  const std::size_t expected_fields = processes > 0 ? fields_per_clients_row
                                      : old_header  ? fields_per_row - 1
                                                    : fields_per_row;
  return read_csv_table<Block>(
      body, expected_fields, max_told_rows,
      [&](const std::vector<std::string>& fields, std::string& reason) {
        return block_of(fields, directories, threads, processes, expected_fields, reason);
      },
      // A block is known by its figure, round and position.
      [](const Block& block) {
        // The directory is not part of the key, because block_of has already tied it to the round
        // and position.
        return std::tuple{block.test, block.scope, block.round, block.position};
      },
      "a block already read (same test, scope, round and position)");
}

// lstat does not follow links, so a link of that name counts as present even when its target is
// gone; the load then refuses it with a message. A failed lstat, for whatever cause, counts as
// absent.
bool holds_comparison_json(const std::string& directory) {
  struct stat status {};
  return ::lstat(joined(directory, "comparison.json").c_str(), &status) == 0;
}

// Callers should look at both results: without a comparison the problems say why, and with one
// they may still list dropped rows or unreadable environment files.
LoadedComparison load_blocks_comparison(const std::string& directory) {
  LoadedComparison loaded;
  const std::string json_path = joined(directory, "comparison.json");
  const BoundedFile json_file =
      read_bounded_file(json_path, max_comparison_json_bytes, Links::refuse);
  std::string problem = failure_text(json_file, max_comparison_json_bytes);
  std::optional<BlocksComparison> comparison;
  // An empty problem means that the file was read. parse_comparison_json then writes its own fault
  // into the same string, so one message below serves both cases.
  if (problem.empty()) comparison = parse_comparison_json(json_file.text, problem);
  if (!comparison) {
    loaded.problems.push_back(concat({json_path, ": ", problem}));
    return loaded;
  }

  std::optional<std::vector<Block>> blocks = read_table<Block>(
      directory, "blocks.csv", max_blocks_csv_bytes, loaded.problems, [&](std::string_view text) {
        return parse_blocks_csv(text, comparison->directories, comparison->threads,
                                comparison->processes);
      });
  // read_table has already told the reason.
  if (!blocks) return loaded;
  comparison->blocks = std::move(*blocks);

  // Once comparison.json claims latency, latency.csv is required: if it is missing or refused, the
  // blocks read so far are dropped too.
  if (comparison->latency_measured) {
    std::optional<std::vector<latency::Row>> rows = read_table<latency::Row>(
        directory, "latency.csv", latency::max_latency_csv_bytes, loaded.problems,
        [&](std::string_view text) {
          return latency::parse_latency_csv(text, comparison->directories, comparison->hosts);
        });
    if (!rows) return loaded;
    // Rows of one host apart from every process's.
    for (latency::Row& row : *rows) {
      (row.host.empty() ? comparison->latency : comparison->host_latency).push_back(std::move(row));
    }
  }

  for (const std::string& label : comparison->directories) {
    const std::string path =
        (std::filesystem::path(directory) / label / "environment.json").string();
    std::string why;
    // One entry is added per label whatever the outcome, which keeps environments in step with
    // directories by index.
    comparison->environments.push_back(read_environment_file(path, why));
    if (!why.empty()) loaded.problems.push_back(concat({path, ": ", why}));
  }
  // Handed over only at the end, so each early return above leaves loaded without a comparison.
  loaded.comparison = std::move(comparison);
  return loaded;
}

}  // namespace results::blocks
