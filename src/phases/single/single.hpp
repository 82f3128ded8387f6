// The single-thread tests, run on the initial thread before any parallel
// region. Their results are the baselines of the improvement figures.
#pragma once

#include <ostream>

// File handling through streams, then through descriptors.
void run_file_handling_tests(std::ostream& fout);
// Byte-wise write and read of the scratch file.
void run_bytewise_test(std::ostream& fout);
// Bulk read of the scratch file and bulk write of its copy; closes the
// three single-thread streams afterwards.
void run_bulk_test(std::ostream& fout);

// Report blocks, each written to the console in full and then to the file.
void print_single_heading(std::ostream& console, std::ostream& file);
void print_stream_files_heading(std::ostream& console, std::ostream& file);
void print_descriptor_files_heading(std::ostream& console, std::ostream& file);
void print_file_handling_result(std::ostream& console, std::ostream& file, double spent,
                                double rate);
void print_transfer_heading(std::ostream& console, std::ostream& file, const char* title);
// Seconds, millions of accesses per second and MB per second of one
// direction; spent_suffix ends the seconds line.
void print_transfer_result(std::ostream& console, std::ostream& file, double spent, double rate,
                           const char* spent_suffix, bool blank_after);
inline constexpr const char* write_suffix = " Secs. to Write.";
inline constexpr const char* read_suffix = " Secs. to Read:";
