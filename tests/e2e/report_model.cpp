// Expected report lines of every section, with the arithmetic that ties
// their figures together.
#include "report_model.hpp"

#include <cmath>
#include <set>

#include "harness.hpp"

namespace e2e {

namespace {

// Walks the transcript of a benchmark report from top to bottom, matching fixed text exactly and
// checking the printed figures against each other, since timings differ from run to run. Seconds
// must give the rate beside them, the threads' rates must add up to the overall one, and an
// improvement must be the overall rate over the single-thread rate. The single-thread section is
// therefore read first and hands its Baselines to the later ones. The functions that take the
// transcript share its read position, so they must run in report order, and the first disagreement
// throws Mismatch and ends the walk.
constexpr const char* title =
    "Pravel :: Korundel Benchmark Ulvane Yelb for Mac on x86 64bit system 2019.12.25.";
constexpr const char* limit =
    "The threads limitation of Yelb Edition is set to maximum 128 threads.";
// Fixed amounts of work, which divided by the printed seconds give the expected rates: 524288
// cycles in 2 seconds must print as 262144 Files/sec. All three are doubles, so a time of 0
// seconds gives infinity.
constexpr double file_cycles = 524288.0;
constexpr double bytewise_count = 12582912.0;
constexpr double bulk_count = 8388608.0;

// Seconds, millions and MB of one transfer direction, checked against the
// fixed count; returns the rate in accesses per second.
double transfer_figures(double spent, double millions, double mb, double count,
                        const std::string& what) {
  // A count of 8388608 in 2 seconds must print about 4.1943 millions, and from that 4194300 /
  // 1048576, about 4 MB/sec. The MB figure is checked against the printed millions, so both checks
  // rest on printed, already rounded values.
  expect_close(millions, count / spent / 1000000.0, what + " millions");
  expect_close(mb, millions * 1000000.0 / 1048576.0, what + " MB/sec");
  return millions * 1000000.0;
}

double single_transfer(Transcript& t, const char* spent_suffix, double count,
                       const std::string& what) {
  // The three lines are consumed in this order. The suffix is part of the template and tells a
  // write from a read.
  const double spent = t.numbers(std::string("The system spent: #") + spent_suffix)[0];
  const double millions = t.numbers("It was: # Millions Accesses/sec.")[0];
  const double mb = t.numbers("Conventionally, it was: # MB/sec.")[0];
  return transfer_figures(spent, millions, mb, count, what);
}

double single_file_handling(Transcript& t, Sink sink, const std::string& what) {
  const double spent = t.numbers("The system spent: # Secs.")[0];
  // The results file has two spaces before the figure where the console has one. A template space
  // matches exactly one space, so each sink needs its own.
  const double rate =
      t.numbers(sink == Sink::console ? "The system could process # Files/sec."
                                      : "The system could process  # Files/sec.")[0];
  expect_close(rate, file_cycles / spent, what + " rate");
  // The blank line after the block is consumed here, so callers go straight on to the next
  // heading.
  t.blank();
  return rate;
}

// The lines of a text that holds line feeds (the last one may be empty).
std::vector<std::string> split_text(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type begin = 0;
  for (;;) {
    // A text ending in a line feed gives an empty last part: "a\n" becomes "a" and "". Text
    // without a line feed comes back as one part.
    const auto end = text.find('\n', begin);
    parts.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

void multi_header(Transcript& t, const std::string& title_line) {
  t.line("Multi-Thread Enabled:");
  t.line(title_line);
  t.blank();
}

// Reads "Unable to open file" lines (console only) standing before the next
// thread block; returns how many there were.
int unable_lines(Transcript& t, Sink sink) {
  int count = 0;
  // next_matches only looks, so the line that ends the loop stays unread for the caller. For the
  // results file nothing is read and the count is 0.
  while (sink == Sink::console && t.next_matches("Unable to open file")) {
    t.line("Unable to open file");
    count++;
  }
  return count;
}

// Thread number from a block's first line, checked to be new and in range.
int take_thread(std::set<int>& seen, double value, const Expectations& e, const Transcript& t) {
  const int n = static_cast<int>(value);
  // With 4 threads, 0 to 3 are accepted, once each and in any order. As callers read exactly
  // e.threads blocks, passing this check every time means that no thread is missing. The range is
  // tested first, so a number outside it never enters the set.
  if (n < 0 || n >= e.threads || !seen.insert(n).second)
    throw Mismatch(t.name() + ": thread " + std::to_string(n) + " unexpected or repeated");
  return n;
}

// One direction of a thread's transfer block; returns millions and MB.
std::pair<double, double> thread_transfer(Transcript& t, Sink sink, int n, const char* suffix,
                                          double count, const std::string& what) {
  // The number is written into the templates as plain text, so a line of another thread inside
  // this block is a mismatch. The MB/sec line carries no thread number and is tied to the thread
  // only by its place in the block.
  const std::string prefix = "Thread:" + std::to_string(n) + " ";
  const double spent = t.numbers(prefix + "The system spent: #" + suffix)[0];
  // The console and the results file word this line differently.
  const double millions =
      t.numbers(prefix + (sink == Sink::console ? "It was: # Millions Access/sec."
                                                : "It was: # Millions Accesses/sec."))[0];
  const double mb = t.numbers("Conventionally, it was: # MB/sec.")[0];
  transfer_figures(spent, millions, mb, count, what + " thread " + std::to_string(n));
  return {millions, mb};
}

void direction_total(Transcript& t, const char* direction, const char* speed, double millions,
                     double mb, double baseline, const std::string& what) {
  // millions and mb are sums over the threads' printed figures, while baseline is in accesses per
  // second, hence the factor of a million below. A total of 16.7772 against a baseline of 4194300
  // must print an improvement of about 4.
  const double total =
      t.numbers(std::string("Overall, It was: # Millions Accesses/sec.to ") + direction)[0];
  const double total_mb =
      t.numbers(std::string("Conventionally, total ") + speed + " speed was: # MB/sec.")[0];
  expect_close(total, millions, what + " total");
  expect_close(total_mb, mb, what + " total MB/sec");
  const double improvement = t.numbers("Multi-Thread Improvements: # times.")[0];
  expect_close(improvement, total * 1000000.0 / baseline, what + " improvement");
}

}  // namespace

void expect_close(double printed, double computed, const std::string& what) {
  // Infinity minus infinity is NaN, which would fail the comparison below, so this pair is
  // accepted first. It arises when a test's time prints as 0 and the count is divided by it.
  if (std::isinf(printed) && std::isinf(computed)) return;
  const double scale = std::max(std::fabs(printed), std::fabs(computed));
  // The difference is measured against the larger magnitude: near 262144 about 7.9 is allowed,
  // near 4 only 0.00012. Two zeros pass because the comparison includes equality, and a NaN on
  // either side fails it and throws.
  if (std::fabs(printed - computed) <= six_digit_tolerance * scale) return;
  throw Mismatch(what + ": printed " + std::to_string(printed) + ", expected " +
                 std::to_string(computed));
}

void expect_banner(Transcript& t, Sink sink, const Expectations& e) {
  const std::string thread_line = "Thread(s): " + std::to_string(e.threads);
  if (sink == Sink::console) {
    t.blank();
    t.line(title);
    t.line("Copyright (C) 2026 The ulvane-yelb developers.");
    t.line("Support: ulvane-yelb-support@example.org");
    t.blank();
    t.blank();
    t.blank();
    t.line(thread_line);
    t.blank();
  } else {
    t.line(title);
    t.blank();
    t.line(thread_line);
    t.blank();
  }
  // The limit line follows the banner's last blank line directly, with no blank of its own.
  if (e.limit_line) t.line(limit);
}

Baselines expect_single_phase(Transcript& t, Sink sink, const Expectations& e) {
  Baselines b;
  t.line("Force to be single thread.");
  t.blank();
  t.line("Power of Handling Files -- Lower");
  t.blank();
  b.stream_files = single_file_handling(t, sink, "single stream files");
  // The two sinks spell this heading differently, and line() compares whole lines, so each
  // spelling has to stay as it is.
  t.line(sink == Sink::console ? "Power of Handling Files -- Hihger"
                               : "Power of Handling Files -- Higher");
  t.blank();
  b.descriptor_files = single_file_handling(t, sink, "single descriptor files");

  t.line("Low writing and reading speeds:");
  t.blank();
  b.bytewise_write = single_transfer(t, " Secs. to Write.", bytewise_count, "single byte write");
  // The failed open shows between the write and read figures, and on the console only. The read
  // figures are still expected after it.
  if (sink == Sink::console && e.read_open_fails) t.line("Unable to open file");
  // The single-thread read line ends in a colon, where the multi-thread one ends in a full stop.
  b.bytewise_read = single_transfer(t, " Secs. to Read:", bytewise_count, "single byte read");
  t.blank();

  t.line("High writing and reading speeds:");
  t.blank();
  // The bulk part reports the read before the write, the reverse of the byte-wise part above and
  // of the multi-thread bulk part.
  b.bulk_read = single_transfer(t, " Secs. to Read:", bulk_count, "single bulk read");
  b.bulk_write = single_transfer(t, " Secs. to Write.", bulk_count, "single bulk write");
  t.blank();
  t.blank();
  return b;
}

void expect_multi_file_handling(Transcript& t, Sink sink, const Expectations& e, bool streams,
                                double baseline) {
  const std::string title_line =
      streams ? "Power of Handling Files -- Lower" : "Power of Handling Files -- Higher";
  // In the results file this heading ends in a full stop. The headings of the multi-thread
  // transfers are the same in both sinks.
  multi_header(t, sink == Sink::console ? title_line : title_line + ".");
  const std::string what = streams ? "multi stream files" : "multi descriptor files";
  std::set<int> seen;
  double sum = 0;
  for (int block = 0; block < e.threads; block++) {
    // The values come in template order: first[0] is the thread number, first[1] its seconds.
    const auto first = t.numbers("Thread:@ The system spent: # Secs.");
    const int n = take_thread(seen, first[0], e, t);
    const double rate =
        t.numbers("Thread:" + std::to_string(n) + " The system could process # Files/sec.")[0];
    expect_close(rate, file_cycles / first[1], what + " thread " + std::to_string(n));
    sum += rate;
  }
  t.blank();
  t.blank();
  const double overall = t.numbers("Overall, The system could process: # Files/sec.")[0];
  expect_close(overall, sum, what + " overall");
  const double improvement = t.numbers("Multi-Thread Improvements: # times.")[0];
  // Both rates are in Files/sec, so no scaling is needed. The printed overall is divided, not the
  // sum, because the improvement is checked against what the report shows.
  expect_close(improvement, overall / baseline, what + " improvement");
  t.blank();
}

void expect_multi_transfer(Transcript& t, Sink sink, const Expectations& e, const Baselines& b) {
  // Byte-wise half. A failed read open prints its line (console only)
  // before the thread's own block, possibly between other threads' blocks.
  multi_header(t, "Low writing and reading speeds:");
  std::set<int> seen;
  double write_millions = 0, write_mb = 0, read_millions = 0, read_mb = 0;
  int unable = 0;
  for (int block = 0; block < e.threads; block++) {
    unable += unable_lines(t, sink);
    // The thread number is peeked at because thread_transfer reads the same line again, this time
    // with the number fixed in its template.
    const int n =
        take_thread(seen, t.peek_numbers("Thread:@ The system spent: # Secs. to Write.")[0], e, t);
    const auto write =
        thread_transfer(t, sink, n, " Secs. to Write.", bytewise_count, "byte write");
    const auto read = thread_transfer(t, sink, n, " Secs. to Read.", bytewise_count, "byte read");
    write_millions += write.first;
    write_mb += write.second;
    read_millions += read.first;
    read_mb += read.second;
  }
  // Only the total can be checked, since the lines may bunch up: with two threads, both may stand
  // before the first block and none before the second, which still makes 2.
  const int expected_unable = sink == Sink::console && e.read_open_fails ? e.threads : 0;
  if (unable != expected_unable)
    throw Mismatch(t.name() + ": " + std::to_string(unable) + " \"Unable to open file\" lines, " +
                   "expected " + std::to_string(expected_unable));
  t.blank();
  t.blank();
  direction_total(t, "Write", "writing", write_millions, write_mb, b.bytewise_write,
                  "byte-wise write");
  direction_total(t, "Read", "reading", read_millions, read_mb, b.bytewise_read, "byte-wise read");
  t.blank();

  // Bulk half: write lines before read lines in every block.
  multi_header(t, "High writing and reading speeds:");
  // Every thread reports again in this half, so keeping the old numbers would make each one look
  // repeated, and keeping the old sums would spoil the totals.
  seen.clear();
  write_millions = write_mb = read_millions = read_mb = 0;
  for (int block = 0; block < e.threads; block++) {
    const int n =
        take_thread(seen, t.peek_numbers("Thread:@ The system spent: # Secs. to Write.")[0], e, t);
    const auto write = thread_transfer(t, sink, n, " Secs. to Write.", bulk_count, "bulk write");
    const auto read = thread_transfer(t, sink, n, " Secs. to Read.", bulk_count, "bulk read");
    write_millions += write.first;
    write_mb += write.second;
    read_millions += read.first;
    read_mb += read.second;
  }
  // One blank line stands before the bulk totals, where the byte-wise totals have two.
  t.blank();
  direction_total(t, "Write", "writing", write_millions, write_mb, b.bulk_write, "bulk write");
  direction_total(t, "Read", "reading", read_millions, read_mb, b.bulk_read, "bulk read");
  t.blank();
}

// An empty results_path means that no file was saved, and the line naming it is then not expected.
void expect_exit_lines(Transcript& t, const std::string& results_path) {
  // The results-file name ends in a newline before ".txt", so the path
  // line shows as two lines.
  if (!results_path.empty()) {
    const std::string text =
        "Results have been saved in a file and you can find it at: " + results_path;
    for (const auto& part : split_text(text)) t.line(part);
  }
  t.blank();
  t.blank();
  t.line("Press Enter to Exit.");
}

void expect_console(Transcript& t, const Expectations& e, const std::string& results_path) {
  expect_banner(t, Sink::console, e);
  const Baselines b = expect_single_phase(t, Sink::console, e);
  expect_multi_file_handling(t, Sink::console, e, true, b.stream_files);
  expect_multi_file_handling(t, Sink::console, e, false, b.descriptor_files);
  expect_multi_transfer(t, Sink::console, e, b);
  expect_exit_lines(t, e.results_saved ? results_path : std::string());
  // Without this, extra lines after the last expected one would go unnoticed.
  t.finished();
}

// Goes through the same sections as the console but stops after the transfers: the path and the
// exit prompt are console text only.
void expect_results_file(Transcript& t, const Expectations& e) {
  expect_banner(t, Sink::file, e);
  const Baselines b = expect_single_phase(t, Sink::file, e);
  expect_multi_file_handling(t, Sink::file, e, true, b.stream_files);
  expect_multi_file_handling(t, Sink::file, e, false, b.descriptor_files);
  expect_multi_transfer(t, Sink::file, e, b);
  t.finished();
}

}  // namespace e2e
