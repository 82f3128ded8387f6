// The console line of a byte-wise read that found no file to read.
#include "report/unable_to_open.hpp"

#include "report/inside_span.hpp"
#include "report/vocabulary.hpp"

void print_unable_to_open(std::ostream& console) {
  // Written inside the read's timed span.
  console_line_inside_span = true;
  console << unable_to_open_words << std::endl;
  console_line_inside_span = false;
}
