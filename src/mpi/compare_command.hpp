// ulvane-yelb-mpi --compare DIR_A DIR_B [DIR ...]: the paired-blocks
// comparison with every process of the job as a client, its options those
// of the one-client comparison's blocks method without --threads.
#pragma once

// Whether the command line asks for a comparison.
bool asks_for_comparison(int argc, const char* const* argv);

// Collective over MPI_COMM_WORLD, after MPI_Init: every process reads the
// same command line; process 0 runs the comparison and prints, the others
// follow it. Returns the exit status: 0, 1, 2 (refused: a usage error, a
// directory some process does not see at the same path), 3 (a figure the
// time left not measured in full) or 128 + the signal.
int run_mpi_comparison(int argc, char** argv);
