// The single-thread part of the report: its headings and result blocks. Each
// block goes to the console in full
// and then to the results file. (Who else reads this text:
// src/report/README.md.)
#pragma once

#include <ostream>

#include "common/tests.hpp"
#include "report/sections.hpp"

// "Force to be single thread." and its empty line, on both sinks.
void print_single_heading(std::ostream& console, std::ostream& file);

// The heading of test's section. The console spells the descriptor test's
// heading "Hihger", the file "Higher".
void print_section_heading(std::ostream& console, std::ostream& file, test_id test);

// Seconds and files per second of a file-handling test (two spaces after
// "process" in the file).
void print_file_handling_result(std::ostream& console, std::ostream& file, double spent,
                                double rate);

// Seconds, millions of accesses per second and MB per second of one
// direction of a transfer test; with blank_after, an empty line follows on
// each sink.
void print_transfer_result(std::ostream& console, std::ostream& file, double spent, double rate,
                           transfer_direction direction, bool blank_after);

// One empty line on each sink, ending the single-thread part.
void print_section_end(std::ostream& console, std::ostream& file);
