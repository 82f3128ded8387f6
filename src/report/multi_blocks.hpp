// The multi-thread part of the report: the header of each parallel test,
// every thread's block, and the totals with their improvement over the
// single-thread rate. (Who else reads this text: src/report/README.md.)
#pragma once

#include <cstdint>
#include <ostream>

#include "common/tests.hpp"
#include "report/sections.hpp"

// "Multi-Thread Enabled:" and the test's title on both sinks; the file's
// file-handling titles end with a full stop.
void print_multi_header(std::ostream& console, std::ostream& file, test_id test);

// Thread n's seconds and files per second, on both sinks.
void print_thread_file_handling(std::ostream& console, std::ostream& file, std::int32_t n,
                                double spent, double rate);

// The overall files per second of all threads and its improvement.
void print_file_handling_totals(std::ostream& console, std::ostream& file, double total,
                                double single_rate);

// Three console lines, then their three counterparts in the file, for one
// direction of one thread. The console says "Access/sec." where the file
// says "Accesses/sec.".
void print_thread_transfer(std::ostream& console, std::ostream& file, std::int32_t n, double spent,
                           double rate, transfer_direction direction);

// Overall write rate and improvement on both sinks, each sink's copy after
// leading_blanks empty lines (2 for the byte-wise totals, 1 for the bulk).
void print_write_total(std::ostream& console, std::ostream& file, int leading_blanks, double total,
                       double single_rate);

// Overall read rate and improvement, then an empty line on each sink.
void print_read_total(std::ostream& console, std::ostream& file, double total, double single_rate);
