// The benchmark's lines on standard error: why a run refused to start,
// which tests' figures do not measure the disk, and a results file that
// could not be saved. The sentences themselves are the shared ones of
// report/vocabulary.hpp; the report on standard output and in the results
// file is not touched by them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// The run refused to start because name holds what (for example "a
// symbolic link").
void print_name_in_the_way(std::ostream& err, const char* name, const char* what);

// The run refused to start because a closed standard descriptor could not
// be opened on /dev/null.
void print_no_standard_descriptors(std::ostream& err);

// The run refused to start because another run holds the directory.
void print_directory_busy(std::ostream& err, const char* dir);

// One line for each test, single-thread or per-thread, whose figures do
// not measure the disk, with why; threads with the same outcome share a
// line. Returns whether any line was printed.
bool print_unmeasured_tests(std::ostream& err, std::int32_t thread_count);

// The results file at path (results_path) could not be created or written
// completely; error is an errno value.
void print_results_not_saved(std::ostream& err, const std::string& path, int error);
