// Report blocks of the single-thread tests.
#include "report/single_blocks.hpp"

#include "report/rates.hpp"
#include "report/vocabulary.hpp"
#include "state/state.hpp"

// The console gets its whole block before the file does. Stream error bits stay set once raised,
// so the one note_state call after the last insertion covers every write to the file above it.
void print_single_heading(std::ostream& console, std::ostream& file) {
  console << "Force to be single thread." << std::endl;
  console << std::endl;
  file << "Force to be single thread." << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}

// test indexes test_words without a bounds check, so it must be below test_count. The table holds
// a separate heading for each sink.
void print_section_heading(std::ostream& console, std::ostream& file, test_id test) {
  console << test_words[test].headings.single_console << std::endl;
  console << std::endl;
  file << test_words[test].headings.single_file << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}

// Each sink has its own statements because the rate line is not spelled alike on both; one loop
// over the sinks would change the text of one of them.
void print_file_handling_result(std::ostream& console, std::ostream& file, double spent,
                                double rate) {
  console << "The system spent: " << spent << " Secs." << std::endl;
  console << "The system could process " << rate << " Files/sec." << std::endl;
  console << std::endl;
  file << "The system spent: " << spent << " Secs." << std::endl;
  file << "The system could process  " << rate << " Files/sec." << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}

void print_transfer_result(std::ostream& console, std::ostream& file, double spent, double rate,
                           transfer_direction direction, bool blank_after) {
  // Both sinks get the same words, so one loop serves them, console first. direction_read is 1 and
  // picks the second row of direction_words, whose suffix here is " Secs. to Read:".
  for (std::ostream* sink : {&console, &file}) {
    *sink << "The system spent: " << spent << direction_words[direction].single_spent_suffix
          << std::endl;
    *sink << "It was: " << millions(rate) << " Millions Accesses/sec." << std::endl;
    *sink << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
    if (blank_after) *sink << std::endl;
  }
  results_file_error.note_state(file);
}

void print_section_end(std::ostream& console, std::ostream& file) {
  console << std::endl;
  file << std::endl;
  results_file_error.note_state(file);
}
