// The multi-thread tests: three parallel regions, each run by a team of
// `threads` threads, and the totals printed after them. Only the results
// file stream is passed in; everything else is global state.
#pragma once

#include <cstdint>
#include <ostream>

// Region 1 and its totals: file handling through streams.
void run_stream_files_region(std::ostream& fout);
void report_stream_files_totals(std::ostream& fout);
// Region 2 and its totals: file handling through descriptors.
void run_descriptor_files_region(std::ostream& fout);
void report_descriptor_files_totals(std::ostream& fout);
// Region 3: byte-wise half (with its totals, printed by thread 0) and bulk
// half; then the bulk totals, printed by the driver.
void run_transfer_region(std::ostream& fout);
void report_bulk_totals(std::ostream& fout);

// Adds slots[0], slots[1], ... onto total while the index is below
// omp_get_max_threads(), asked again before each addition. The bound never
// passes the end of the slot arrays, whatever the runtime reports.
void add_thread_slots(double& total, const double* slots);

// Report blocks of the regions.
void print_multi_header(std::ostream& console, std::ostream& file, const char* console_title,
                        const char* file_title);
void print_thread_file_handling(std::ostream& console, std::ostream& file, std::int32_t n,
                                double spent, double rate);
void print_file_handling_totals(std::ostream& console, std::ostream& file, double total,
                                double single_rate);
// Three console lines, then their three counterparts in the file, for one
// direction of one thread; spent_suffix ends the seconds line.
void print_thread_transfer(std::ostream& console, std::ostream& file, std::int32_t n, double spent,
                           double rate, const char* spent_suffix);
// Overall write rate and improvement on both sinks, each sink's copy after
// leading_blanks empty lines (2 for the byte-wise totals, 1 for the bulk).
void print_write_total(std::ostream& console, std::ostream& file, int leading_blanks, double total,
                       double single_rate);
// Overall read rate and improvement, then an empty line on each sink.
void print_read_total(std::ostream& console, std::ostream& file, double total, double single_rate);
