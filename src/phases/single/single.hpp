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
