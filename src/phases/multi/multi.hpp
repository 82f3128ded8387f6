// The multi-thread tests: three parallel regions, each run by a team of
// `threads` threads, and the totals printed after them. Only the results
// file stream is passed in; everything else is global state.
#pragma once

#include <ostream>

// Region 1 and its totals: file handling through streams.
void run_stream_files_region(std::ostream& fout);
void report_stream_files_totals(std::ostream& fout);
// Region 2 and its totals: file handling through descriptors.
void run_descriptor_files_region(std::ostream& fout);
void report_descriptor_files_totals(std::ostream& fout);
// Region 3: byte-wise half (whose totals thread 0 prints between two
// barriers) and bulk half; then the bulk totals, printed by the driver.
void run_transfer_region(std::ostream& fout);
void report_bytewise_totals(std::ostream& fout);
void report_bulk_totals(std::ostream& fout);

// Adds slots[0], slots[1], ... onto total while the index is below
// omp_get_max_threads(), asked again before each addition. The bound never
// passes the end of the slot arrays, whatever the runtime reports.
void add_thread_slots(double& total, const double* slots);
