// The one console line of a byte-wise read, single-thread or per thread,
// that found no file to read. (Who else reads this text:
// src/report/README.md.)
#pragma once

#include <ostream>

void print_unable_to_open(std::ostream& console);
