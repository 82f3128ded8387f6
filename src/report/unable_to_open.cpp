// The console line of a byte-wise read that found no file to read.
#include "report/unable_to_open.hpp"

void print_unable_to_open(std::ostream& console) { console << "Unable to open file" << std::endl; }
