// Report lines of the MPI benchmark, built as strings so that each is
// written in one piece.
#include "report/mpi_report.hpp"

#include <cerrno>
#include <cstdio>

#include "report/rates.hpp"
#include "report/vocabulary.hpp"

namespace {
constexpr const char* title = "Pravel :: Korundel Benchmark Ulvane Yelb, MPI Edition.";

// A double as every report line prints it: six significant digits.
std::string number(double value) {
  // %g drops trailing zeros and turns to an exponent for large values: 0.5 stays "0.5", 1234567
  // becomes "1.23457e+06". Six digits with sign and exponent fit easily in 64 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The trailing space belongs to the prefix, so that an empty prefix leaves no gap at the start of
// a line.
std::string rank_prefix(std::int32_t rank) { return "Rank:" + std::to_string(rank) + " "; }

bool is_file_handling(test_id test) { return test_words[test].file_handling; }

// The end of a transfer's seconds line, its direction and its speed's name.
const char* spent_suffix(test_id test) {
  return direction_words[test_words[test].direction].spent_suffix;
}
const char* direction(test_id test) { return direction_words[test_words[test].direction].verb; }
const char* speed_name(test_id test) { return direction_words[test_words[test].direction].speed; }

// The figures of one span after prefix (empty or "Rank:N ").
ReportLines span_lines(test_id test, const std::string& prefix, double spent, double rate) {
  // File-handling rates are printed as they are, in files per second, while transfer rates are
  // scaled in two ways below.
  if (is_file_handling(test)) {
    return {prefix + "The system spent: " + number(spent) + " Secs.",
            prefix + "The system could process " + number(rate) + " Files/sec."};
  }
  // A rate of 1048576000 gives "1048.58 Millions Accesses/sec." and "1000 MB/sec." The last line
  // carries no prefix even for a rank, so it can be told apart only by following directly on the
  // two before it.
  return {prefix + "The system spent: " + number(spent) + spent_suffix(test),
          prefix + "It was: " + number(millions(rate)) + " Millions Accesses/sec.",
          "Conventionally, it was: " + number(megabytes(rate)) + " MB/sec."};
}

// A total rate in the test's units, named kind ("Overall" or "Aggregate").
ReportLines total_rate_lines(test_id test, const char* kind, const char* mb_kind, double rate) {
  // kind opens a sentence and mb_kind stands in the middle of one, which is why the caller passes
  // the same word in two spellings.
  if (is_file_handling(test)) {
    return {std::string(kind) + ", The system could process: " + number(rate) + " Files/sec."};
  }
  return {std::string(kind) + ", It was: " + number(millions(rate)) + " Millions Accesses/sec.to " +
              direction(test),
          std::string("Conventionally, ") + mb_kind + " " + speed_name(test) +
              " speed was: " + number(megabytes(rate)) + " MB/sec."};
}

void append(ReportLines& to, const ReportLines& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}
}  // namespace

ReportLines mpi_banner(const std::vector<std::string>& hosts) {
  ReportLines lines = {title, "", "Process(es): " + std::to_string(hosts.size())};
  // A host's place in the vector is its rank, so hosts must be in rank order.
  for (std::size_t rank = 0; rank < hosts.size(); rank++)
    lines.push_back(rank_prefix(static_cast<std::int32_t>(rank)) + "Host: " + hosts[rank]);
  lines.emplace_back();
  return lines;
}

ReportLines baseline_heading() { return {"Process 0 alone:", ""}; }

ReportLines together_heading() { return {"All processes together:", ""}; }

ReportLines section_heading(test_id test) {
  // An empty list, not a list with an empty line: a test that continues a section adds no blank
  // line either.
  if (!test_words[test].opens_section) return {};
  return {test_words[test].headings.single_file, ""};
}

ReportLines baseline_block(test_id test, double spent, double rate) {
  ReportLines lines = span_lines(test, "", spent, rate);
  lines.emplace_back();
  return lines;
}

ReportLines rank_block(test_id test, std::int32_t rank, double spent, double rate) {
  // No blank line ends the block, so the blocks of successive ranks stand together. The empty line
  // that totals_block starts with closes the group.
  return span_lines(test, rank_prefix(rank), spent, rate);
}

ReportLines totals_block(test_id test, const Totals& totals, double baseline_rate) {
  ReportLines lines = {""};
  for (std::int32_t rank : totals.left_out)
    lines.push_back(rank_prefix(rank) + "Left out of the totals: its span could not be timed.");
  // Leaves before any ratio is formed when there is nothing to add up. The ranks left out have
  // been listed by then, and the closing blank line is still added.
  if (totals.counted == 0) {
    lines.emplace_back("No totals: no process could time its span.");
    lines.emplace_back();
    return lines;
  }
  const std::string span_suffix = is_file_handling(test) ? " Secs." : spent_suffix(test);
  append(lines, total_rate_lines(test, "Overall", "total", totals.sum));
  // baseline_rate is the divisor of both improvements, so it must be in the same unit as the
  // totals: a sum of 300 over a baseline of 100 prints "3 times."
  lines.push_back("Multi-Process Improvements: " + number(totals.sum / baseline_rate) + " times.");
  lines.push_back("Aggregate span: " + number(totals.window) + span_suffix);
  lines.push_back("Clock offsets known within: " + number(totals.clock_uncertainty) + " Secs.");
  // The sum takes each rate by itself, the aggregate divides by the shared window. Two processes
  // that each do 100 accesses in 1 second, one after the other, have a sum of 200 but a window of
  // 2 seconds and an aggregate of 100.
  append(lines, total_rate_lines(test, "Aggregate", "aggregate", totals.aggregate));
  lines.push_back("Aggregate Improvements: " + number(totals.aggregate / baseline_rate) +
                  " times.");
  lines.emplace_back();
  return lines;
}

std::string unable_to_open_line(std::optional<std::int32_t> rank) {
  // The test is whether a rank is present, not whether it is nonzero, so process 0 still gets its
  // "Rank:0 ".
  return (rank ? rank_prefix(*rank) : std::string()) + unable_to_open_words;
}

std::string saved_line(const std::string& path) { return saved_words + path; }

std::string other_directory_message(std::int32_t rank, const std::string& own,
                                    const std::string& locked) {
  return refused_here(mpi_program) + "process " + std::to_string(rank) + " works in \"" +
         escaped(own.c_str()) + "\", not in the directory that process 0 locked (\"" +
         escaped(locked.c_str()) +
         "\"). Nothing was changed; start every process in the same directory.";
}

std::string unmeasured_message(test_id test, std::optional<std::int32_t> rank,
                               test_outcome outcome) {
  const std::string who =
      rank ? "process " + std::to_string(*rank) : std::string("process 0 alone (baseline)");
  return unmeasured_sentence(mpi_program, test, who, outcome, process_unit);
}

void ReportSinks::report(const ReportLines& lines) {
  for (const std::string& line : lines) put(console_, line);
  // With no results file the console still gets the block, and no error is recorded from here.
  if (file_ == nullptr) return;
  for (const std::string& line : lines) put(*file_, line);
  // Checked once per block, since a failed stream keeps its state through the later lines.
  check_file();
}

void ReportSinks::console_only(const std::string& line) { put(console_, line); }

void ReportSinks::check_file() {
  // Called directly, a missing file counts as a failure and is noted as EIO, for there is no
  // stream whose state could be read.
  if (file_ == nullptr)
    file_error_.note(EIO);
  else
    file_error_.note_state(*file_);
}

void ReportSinks::put(std::ostream& sink, const std::string& line) {
  // Text and line feed are joined first so that a single write carries both. Two writes could
  // leave a line without its end.
  const std::string whole = line + "\n";
  sink.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  sink.flush();
}
