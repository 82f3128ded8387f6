// Offsets between the wall clocks of the processes: clocks of different
// nodes are not synchronised, so each process measures how far its clock
// is from process 0's before every test.
#pragma once

#include <mpi.h>

struct ClockOffset {
  double offset = 0;       // add to this process's clock reading to get process 0's
  double uncertainty = 0;  // half the shortest round trip that measured it
};

// Collective over comm: process 0 answers a few pings of every other
// process in turn with its clock reading; each keeps the answer of its
// shortest round trip, whose midpoint it takes as the moment of the reading.
// Process 0 gets a zero offset.
ClockOffset measure_clock_offset(MPI_Comm comm);
