// Waiting for the other processes without taking a processor from them.
// MPI_Barrier and the collectives busy-poll while they wait; a process
// that waits for others measuring on the same host would share their
// processors and lower the very figures being taken.
#pragma once

#include <mpi.h>

#include <functional>

// A barrier over comm that sleeps between checks of whether every process
// has arrived. It adds up to a millisecond after the last arrival, so it
// is for waits outside the timed spans, where no start has to be in step.
void wait_quietly(MPI_Comm comm);

// Waits for a non-blocking operation, sleeping pause_ns between its tests.
void wait_quietly(MPI_Request& request, long pause_ns);

// As wait_quietly, but gives up once stopped() has said true for
// grace_seconds: false then, the operation left outstanding (a process of
// the job is gone or stuck, and this one was told to end).
bool wait_quietly_unless(MPI_Request& request, long pause_ns, const std::function<bool()>& stopped,
                         double grace_seconds);
