// The checks every process makes before anything is created or timed, and
// the agreement on their outcome.
#pragma once

#include <mpi.h>

// Collective over comm. Process 0 takes the lock on the working directory
// and checks the results file's name (results_name, only read there);
// every process checks the names of its own files and that it works in the
// directory process 0 locked. Process 0 prints each
// problem found on standard error. Returns true on every process when the
// run may go ahead, false on every process when any of them found a
// problem.
bool directory_agreed(MPI_Comm comm, const char* results_name);
