// All of the benchmark's state: thread counts, file names, the timing
// families of every test, the per-thread slots and every file stream a test
// opens. Everything here has static lifetime; the only object outside it is
// the results-file stream that the driver owns.
#pragma once

#include <cstdint>
#include <fstream>

#include "common/file_names.hpp"  // the scratch files the streams open
#include "common/first_error.hpp"
#include "common/tests.hpp"

// Slots in every per-thread array. Thread n of a parallel region uses only
// slot n; the thread cap keeps n below 128.
inline constexpr int slot_count = 4096;

// Run-wide values.
extern std::int32_t threads;    // capped thread count (at most 128)
extern std::int64_t threads_f;  // thread count before the cap
extern char resultfile[1024];   // results-file name, no directory part
extern char* newbuffer;         // working directory at start, from getcwd

// Values of the single-thread tests.
extern std::int32_t handle;     // descriptor of the latest POSIX open
extern char char8;              // receives each byte read one at a time
extern std::uint64_t position;  // offset and length of the second write pass
extern std::int64_t size0;      // size of the file the bulk test reads
extern char* buffer;            // bulk-test buffer; never released

// Single-thread timing families (start, end, spent, result).
extern double start_single_x, end_single_x, spent_single_x, result_single_x;      // stream files
extern double start_single_x1, end_single_x1, spent_single_x1, result_single_x1;  // POSIX files
extern double start_single0, end_single0, spent_single0, result_single0;          // byte-wise write
extern double start_single2, end_single2, spent_single2, result_single2;          // byte-wise read
extern double start_single, end_single, spent_single, result_single;              // bulk read
extern double start_single1, end_single1, spent_single1, result_single1;          // bulk write

// Multi-thread timing families: per-thread slots plus the total of all threads.
extern double start_x[slot_count], end_x[slot_count], spent_x[slot_count], results_x[slot_count];
extern double results_overall_x;  // stream files
extern double start_xx[slot_count], end_xx[slot_count], spent_xx[slot_count],
    results_xx[slot_count];
extern double results_overall_xx;  // POSIX files
extern double start_0[slot_count], end_0[slot_count], spent_0[slot_count], results_0[slot_count];
extern double results_overall_0;  // byte-wise write
extern double start1[slot_count], end1[slot_count], spent1[slot_count], results1[slot_count];
extern double results_overall1;  // byte-wise read
extern double start0[slot_count], end0[slot_count], spent0[slot_count], results0[slot_count];
extern double results_overall0;  // bulk read
extern double start2[slot_count], end2[slot_count], spent2[slot_count], results2[slot_count];
extern double results_overall2;  // bulk write

// File streams, built closed before main and reused by every open and close.
extern std::ofstream fout_temp_x;  // single-thread stream files
extern std::ifstream fin_temp_x;
extern std::ofstream fout_temp;                  // single-thread byte-wise write
extern std::ifstream fin_data;                   // single-thread byte-wise and bulk read
extern std::ofstream fout_data;                  // single-thread bulk write
extern std::ofstream fout_temp_x_m[slot_count];  // per-thread stream files
extern std::ifstream fin_temp_x_m[slot_count];
extern std::ofstream fout_temp1[slot_count];  // per-thread byte-wise write
extern std::ifstream fin_data1[slot_count];   // per-thread byte-wise and bulk read
extern std::ofstream fout_data1[slot_count];  // per-thread bulk write

// How each test's work went (common/tests.hpp): one outcome for the
// single-thread run and one per thread slot.
extern test_outcome single_outcomes[test_count];
extern test_outcome thread_outcomes[test_count][slot_count];

// Run-wide safety state.
// The first failure seen on the results file. Every report block notes
// the file's state once its copy is written, on the thread that wrote it,
// so the errno kept is the one the failing write left.
extern first_error results_file_error;
