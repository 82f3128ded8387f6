// Name and full path of the results file.
#pragma once

#include <cstddef>
#include <ctime>
#include <iosfwd>

// Formats "results_ulvane_yelb_<tag> @ <zone> time <asctime text>.txt"
// into out (tag "mac" for the benchmark, "mpi" for the MPI program). The asctime text keeps its
// trailing newline, so the name carries it just before ".txt". A missing zone or time text formats
// as empty text; a
// '/' in the zone becomes '_', so the name never leaves the directory.
// Never writes more than size bytes.
void format_results_name(char* out, std::size_t size, const char* tag, const char* zone,
                         const char* asctime_text);

// Names the results file of the program tagged tag for the broken-down
// local time local.
void format_results_name(char* out, std::size_t size, const char* tag, const std::tm& local);

// Records in results_file_error the errno of the first failure seen on the
// results file; later calls keep it. Every report block calls it once its
// file copy is written, on the thread that wrote it, so the errno is the
// one the failing write left.
void note_results_file_state(const std::ostream& fout);

// Formats "<dir>/<name>" into out, cut to size bytes when the path is longer.
// When the working directory is unknown (dir is null) the name alone is
// used: the file lies in the working directory, but its path cannot be told.
void format_results_path(char* out, std::size_t size, const char* dir, const char* name);
