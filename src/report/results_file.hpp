// Name and full path of the results file, for both benchmarks.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "common/file_names.hpp"

// Formats "results_ulvane_yelb_<tag> @ <zone> time <asctime text>.txt" into
// out (tag benchmark_results_tag or mpi_results_tag). The asctime text
// keeps its trailing newline, so the name carries it just before ".txt". A
// missing zone or time text formats as empty text; a '/' in the zone
// becomes '_', so the name never leaves the directory. Never writes more
// than size bytes.
void format_results_name(char* out, std::size_t size, const char* tag, const char* zone,
                         const char* asctime_text);

// Names the results file of the program tagged tag for the broken-down
// local time local.
void format_results_name(char* out, std::size_t size, const char* tag, const std::tm& local);

// Names the results file of the program tagged tag from the local time and
// zone of now. When the local time cannot be had (a time beyond what the
// C library can break down), the name reads "... @ unknown time Thu Jan  1
// 00:00:00 1970\n.txt": a name of the same form, which the results tool
// still reads, and which no real run's zone gives.
void name_results_file(char* out, std::size_t size, const char* tag, std::time_t now);

// "<dir>/<name>", whatever their length. When the working directory is
// unknown (dir is null) the name alone: the file lies in the working
// directory, but its path cannot be told.
std::string results_path(const char* dir, const char* name);
