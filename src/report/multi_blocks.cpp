// Report blocks of the parallel regions and the totals that follow them.
#include "report/multi_blocks.hpp"

#include "report/rates.hpp"
#include "report/vocabulary.hpp"
#include "state/state.hpp"

namespace {
// The overall rate of one direction and its conventional speed.
void print_overall(std::ostream& sink, double total, const DirectionWords& words) {
  // Numbers go out in the stream's current format, so a precision set on one sink would make its
  // figures differ from the other's.
  sink << "Overall, It was: " << millions(total) << " Millions Accesses/sec.to " << words.verb
       << std::endl;
  sink << "Conventionally, total " << words.speed << " speed was: " << megabytes(total)
       << " MB/sec." << std::endl;
}

// Writes to both sinks by itself, so callers must keep it outside their loops over the sinks.
void print_improvement(std::ostream& console, std::ostream& file, double ratio) {
  console << "Multi-Thread Improvements: " << ratio << " times." << std::endl;
  file << "Multi-Thread Improvements: " << ratio << " times." << std::endl;
  results_file_error.note_state(file);
}
}  // namespace

void print_multi_header(std::ostream& console, std::ostream& file, test_id test) {
  console << "Multi-Thread Enabled:" << std::endl;
  file << "Multi-Thread Enabled:" << std::endl;
  // Each sink has its own heading text, so the two are written separately instead of in a loop.
  console << test_words[test].headings.multi_console << std::endl;
  console << std::endl;
  file << test_words[test].headings.multi_file << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}

void print_thread_file_handling(std::ostream& console, std::ostream& file, std::int32_t n,
                                double spent, double rate) {
  // The wording is the same for both sinks, so one loop serves them; the console gets both lines
  // before the file gets its first.
  for (std::ostream* sink : {&console, &file}) {
    *sink << "Thread:" << n << " "
          << "The system spent: " << spent << " Secs." << std::endl;
    *sink << "Thread:" << n << " "
          << "The system could process " << rate << " Files/sec." << std::endl;
  }
  results_file_error.note_state(file);
}

void print_file_handling_totals(std::ostream& console, std::ostream& file, double total,
                                double single_rate) {
  for (std::ostream* sink : {&console, &file}) {
    *sink << std::endl;
    *sink << std::endl;
    *sink << "Overall, The system could process: " << total << " Files/sec." << std::endl;
  }
  // The ratio compares all threads with one: a total of 8000 files per second over a single-thread
  // rate of 2000 prints "4 times."
  print_improvement(console, file, total / single_rate);
  console << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}

// The console and file copies are written out in full because their rate lines differ in one word.
// Merging them into a loop would change the text of one sink.
void print_thread_transfer(std::ostream& console, std::ostream& file, std::int32_t n, double spent,
                           double rate, transfer_direction direction) {
  const char* spent_suffix = direction_words[direction].spent_suffix;
  console << "Thread:" << n << " "
          << "The system spent: " << spent << spent_suffix << std::endl;
  console << "Thread:" << n << " "
          << "It was: " << millions(rate) << " Millions Access/sec." << std::endl;
  // This line has no "Thread:" prefix, so it belongs to its thread only by position. Blocks of
  // different threads must therefore not be interleaved.
  console << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
  file << "Thread:" << n << " "
       << "The system spent: " << spent << spent_suffix << std::endl;
  file << "Thread:" << n << " "
       << "It was: " << millions(rate) << " Millions Accesses/sec." << std::endl;
  file << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
  results_file_error.note_state(file);
}

void print_write_total(std::ostream& console, std::ostream& file, int leading_blanks, double total,
                       double single_rate) {
  for (std::ostream* sink : {&console, &file}) {
    // The blank lines come before the total and separate it from the thread blocks; a count of 0
    // writes none.
    for (int i = 0; i < leading_blanks; i++) *sink << std::endl;
    print_overall(*sink, total, direction_words[direction_write]);
  }
  // Stands after the loop because it reaches both sinks in one call; inside, each improvement line
  // would appear twice. Unlike the read total, no blank line follows, so any gap is left to the
  // next block.
  print_improvement(console, file, total / single_rate);
  results_file_error.note_state(file);
}

void print_read_total(std::ostream& console, std::ostream& file, double total, double single_rate) {
  print_overall(console, total, direction_words[direction_read]);
  print_overall(file, total, direction_words[direction_read]);
  print_improvement(console, file, total / single_rate);
  // The blank line closes the read total and so has to come after the improvement line, on both
  // sinks.
  console << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}
