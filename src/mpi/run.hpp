// The MPI benchmark's run sequence, from the start-up checks to the exit
// status that every process returns.
#pragma once

// Runs the benchmark on every process of MPI_COMM_WORLD (MPI already
// initialised) and returns the exit status, the same on every process.
int run_mpi_benchmark();
