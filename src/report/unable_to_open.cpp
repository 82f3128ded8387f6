// The console line of a byte-wise read that found no file to read.
#include "report/unable_to_open.hpp"

#include "report/vocabulary.hpp"

void print_unable_to_open(std::ostream& console) { console << unable_to_open_words << std::endl; }
