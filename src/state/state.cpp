// Definitions of the global state. Within this file, objects are built in
// the order they are defined and destroyed in the reverse order, which gives
// the start-up and exit order the benchmark relies on: console streams
// first, then the single-thread streams, the five per-thread stream arrays,
// the file-handling streams, and last the working directory.
#include <iostream>  // console streams are set up before anything below

#include "state/state.hpp"

#include <unistd.h>

std::int32_t threads;
std::int64_t threads_f;
char resultfile[1024];

std::int32_t handle;
char char8;
std::uint64_t position;
std::int64_t size0;
char* buffer;

test_outcome single_outcomes[test_count];
test_outcome thread_outcomes[test_count][slot_count];
first_error results_file_error;

double start_single_x, end_single_x, spent_single_x, result_single_x;
double start_single_x1, end_single_x1, spent_single_x1, result_single_x1;
double start_single0, end_single0, spent_single0, result_single0;
double start_single2, end_single2, spent_single2, result_single2;
double start_single, end_single, spent_single, result_single;
double start_single1, end_single1, spent_single1, result_single1;

double start_x[slot_count], end_x[slot_count], spent_x[slot_count], results_x[slot_count];
double results_overall_x;
double start_xx[slot_count], end_xx[slot_count], spent_xx[slot_count], results_xx[slot_count];
double results_overall_xx;
double start_0[slot_count], end_0[slot_count], spent_0[slot_count], results_0[slot_count];
double results_overall_0;
double start1[slot_count], end1[slot_count], spent1[slot_count], results1[slot_count];
double results_overall1;
double start0[slot_count], end0[slot_count], spent0[slot_count], results0[slot_count];
double results_overall0;
double start2[slot_count], end2[slot_count], spent2[slot_count], results2[slot_count];
double results_overall2;

std::ofstream fout_temp;
std::ifstream fin_data;
std::ofstream fout_data;
std::ofstream fout_data1[slot_count];
std::ifstream fin_data1[slot_count];
std::ofstream fout_temp1[slot_count];
std::ofstream fout_temp_x_m[slot_count];
std::ifstream fin_temp_x_m[slot_count];
std::ofstream fout_temp_x;
std::ifstream fin_temp_x;

// Allocated by the platform and never released; null when the working
// directory cannot be determined.
char* newbuffer = getcwd(nullptr, 0);
