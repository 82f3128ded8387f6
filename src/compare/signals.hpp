// SIGINT and SIGTERM end a comparison between or during runs; SIGCHLD and
// SIGALRM wake the wait for a run. All four stay blocked except while the
// program waits, so that none is lost between a check and the wait.
#pragma once

#include <csignal>

namespace compare {

// Installs the handlers and blocks the four signals. Call once, first.
void install_signal_handlers();

// Lets any pending signal be handled, then blocks again.
void take_pending_signals();

// The SIGINT or SIGTERM received, or 0.
int interruption();

// Waits until a signal arrives (any of the four).
void wait_for_signal();

// Whether a SIGALRM arrived since the last call.
bool take_alarm();

// Starts or stops a once-a-second SIGALRM.
void set_ticking(bool on);

// The signal mask a child must start with: the one before installation.
const sigset_t& original_mask();

}  // namespace compare
