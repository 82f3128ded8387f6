// Report lines of the MPI benchmark, built as strings so that each is
// written in one piece.
#include "report/mpi_report.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "report/problems.hpp"
#include "report/rates.hpp"
#include "report/results_file.hpp"

namespace {
constexpr const char* program = "ulvane-yelb-mpi: ";
constexpr const char* title = "Pravel :: Korundel Benchmark Ulvane Yelb, MPI Edition.";

// A double as every report line prints it: six significant digits.
std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string rank_prefix(std::int32_t rank) { return "Rank:" + std::to_string(rank) + " "; }

bool is_file_handling(test_id test) {
  return test == test_stream_files || test == test_descriptor_files;
}

bool is_write(test_id test) { return test == test_bytewise_write || test == test_bulk_write; }

// The end of a transfer's seconds line, its direction and its speed's name.
const char* spent_suffix(test_id test) {
  return is_write(test) ? " Secs. to Write." : " Secs. to Read.";
}
const char* direction(test_id test) { return is_write(test) ? "Write" : "Read"; }
const char* speed_name(test_id test) { return is_write(test) ? "writing" : "reading"; }

const char* test_name(test_id test) {
  switch (test) {
    case test_stream_files:
      return "file handling through streams (Lower)";
    case test_descriptor_files:
      return "file handling through descriptors (Higher)";
    case test_bytewise_write:
      return "byte-wise (Low) write";
    case test_bytewise_read:
      return "byte-wise (Low) read";
    case test_bulk_read:
      return "bulk (High) read";
    case test_bulk_write:
      return "bulk (High) write";
    case test_count:
      break;
  }
  return "unknown test";
}

const char* outcome_reason(test_outcome outcome) {
  switch (outcome) {
    case outcome_not_run:
      return "the process did not run it";
    case outcome_measured:
      return "measured";
    case outcome_not_opened:
      return "a file could not be created or opened";
    case outcome_write_failed:
      return "a write failed or came up short (is the disk full?)";
    case outcome_read_failed:
      return "a read failed or came up short";
    case outcome_wrong_size:
      return "the file to read was not 8388608 bytes long";
    case outcome_no_data:
      return "nothing to write, the bulk read before it got no data";
    case outcome_no_memory:
      return "the memory to read the file into (8388608 bytes) could not be allocated";
  }
  return "unknown";
}

// The figures of one span after prefix (empty or "Rank:N ").
ReportLines span_lines(test_id test, const std::string& prefix, double spent, double rate) {
  if (is_file_handling(test)) {
    return {prefix + "The system spent: " + number(spent) + " Secs.",
            prefix + "The system could process " + number(rate) + " Files/sec."};
  }
  return {prefix + "The system spent: " + number(spent) + spent_suffix(test),
          prefix + "It was: " + number(millions(rate)) + " Millions Accesses/sec.",
          "Conventionally, it was: " + number(megabytes(rate)) + " MB/sec."};
}

// A total rate in the test's units, named kind ("Overall" or "Aggregate").
ReportLines total_rate_lines(test_id test, const char* kind, const char* mb_kind, double rate) {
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
  for (std::size_t rank = 0; rank < hosts.size(); rank++)
    lines.push_back(rank_prefix(static_cast<std::int32_t>(rank)) + "Host: " + hosts[rank]);
  lines.emplace_back();
  return lines;
}

ReportLines baseline_heading() { return {"Process 0 alone:", ""}; }

ReportLines together_heading() { return {"All processes together:", ""}; }

ReportLines section_heading(test_id test) {
  switch (test) {
    case test_stream_files:
      return {"Power of Handling Files -- Lower", ""};
    case test_descriptor_files:
      return {"Power of Handling Files -- Higher", ""};
    case test_bytewise_write:
      return {"Low writing and reading speeds:", ""};
    case test_bulk_read:
      return {"High writing and reading speeds:", ""};
    default:
      return {};
  }
}

ReportLines baseline_block(test_id test, double spent, double rate) {
  ReportLines lines = span_lines(test, "", spent, rate);
  lines.emplace_back();
  return lines;
}

ReportLines rank_block(test_id test, std::int32_t rank, double spent, double rate) {
  return span_lines(test, rank_prefix(rank), spent, rate);
}

ReportLines totals_block(test_id test, const Totals& totals, double baseline_rate) {
  ReportLines lines = {""};
  for (std::int32_t rank : totals.left_out)
    lines.push_back(rank_prefix(rank) + "Left out of the totals: its span could not be timed.");
  if (totals.counted == 0) {
    lines.emplace_back("No totals: no process could time its span.");
    lines.emplace_back();
    return lines;
  }
  const std::string span_suffix = is_file_handling(test) ? " Secs." : spent_suffix(test);
  append(lines, total_rate_lines(test, "Overall", "total", totals.sum));
  lines.push_back("Multi-Process Improvements: " + number(totals.sum / baseline_rate) + " times.");
  lines.push_back("Aggregate span: " + number(totals.window) + span_suffix);
  lines.push_back("Clock offsets known within: " + number(totals.clock_uncertainty) + " Secs.");
  append(lines, total_rate_lines(test, "Aggregate", "aggregate", totals.aggregate));
  lines.push_back("Aggregate Improvements: " + number(totals.aggregate / baseline_rate) +
                  " times.");
  lines.emplace_back();
  return lines;
}

std::string unable_to_open_line(std::optional<std::int32_t> rank) {
  return (rank ? rank_prefix(*rank) : std::string()) + "Unable to open file";
}

std::string saved_line(const std::string& path) {
  return "Results have been saved in a file and you can find it at: " + path;
}

std::string directory_busy_message() {
  return std::string(program) +
         "another run is using this directory. Nothing was changed; start again when it has "
         "finished.";
}

std::string name_in_the_way_message(std::int32_t rank, const std::string& name, const char* what) {
  return std::string(program) + "will not run here: process " + std::to_string(rank) + " found \"" +
         escaped(name.c_str()) + "\" is " + what +
         ", where the run writes a regular file of its own. Nothing was changed; move it away "
         "and start again.";
}

std::string other_directory_message(std::int32_t rank, const std::string& own,
                                    const std::string& locked) {
  return std::string(program) + "will not run here: process " + std::to_string(rank) +
         " works in \"" + escaped(own.c_str()) +
         "\", not in the directory that process 0 locked (\"" + escaped(locked.c_str()) +
         "\"). Nothing was changed; start every process in the same directory.";
}

std::string unmeasured_message(test_id test, std::optional<std::int32_t> rank,
                               test_outcome outcome) {
  const std::string who =
      rank ? "process " + std::to_string(*rank) : std::string("process 0 alone (baseline)");
  return std::string(program) + test_name(test) + ", " + who +
         ": the figures do not measure the disk: " + outcome_reason(outcome);
}

std::string not_saved_message(const std::string& path, int error) {
  return std::string(program) + "the results could not be saved in \"" + escaped(path.c_str()) +
         "\": " + std::strerror(error);
}

void format_mpi_results_name(char* out, std::size_t size, const std::tm& local) {
  // The benchmark's name with "mpi" in the place of its "mac" tag.
  constexpr const char* benchmark_tag = "results_ulvane_yelb_mac";
  constexpr std::size_t tag_end = 23;
  format_results_name(out, size, local);
  if (size > tag_end && std::strncmp(out, benchmark_tag, tag_end) == 0)
    std::memcpy(out + tag_end - 3, "mpi", 3);
}

void ReportSinks::report(const ReportLines& lines) {
  for (const std::string& line : lines) put(console_, line);
  if (file_ == nullptr) return;
  for (const std::string& line : lines) put(*file_, line);
  check_file();
}

void ReportSinks::console_only(const std::string& line) { put(console_, line); }

void ReportSinks::check_file() {
  if (file_error_ != 0) return;
  if (file_ == nullptr) {
    file_error_ = EIO;
  } else if (!file_->good()) {
    file_error_ = errno != 0 ? errno : EIO;
  }
}

void ReportSinks::put(std::ostream& sink, const std::string& line) {
  const std::string whole = line + "\n";
  sink.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  sink.flush();
}
