// SIGINT, SIGTERM, SIGHUP (a closed terminal) and SIGPIPE (a closed pipe
// on standard output or error) end a comparison between or during runs,
// with its clean-up; SIGCHLD and SIGALRM wake the wait for a run. All stay
// blocked except while the program waits, so that none is lost between a
// check and the wait. A write to a closed pipe fails with EPIPE meanwhile.
#pragma once

#include <array>
#include <csignal>

#include "common/signal_names.hpp"

namespace compare {

// The signals this program handles, for a child to set back to default:
// the ending ones, then SIGCHLD and SIGALRM.
inline constexpr auto handled_signals = [] {
  std::array<int, std::size(ending_signals) + 2> all{};
  std::size_t n = 0;
  for (const SignalName& ending : ending_signals) all[n++] = ending.number;
  all[n++] = SIGCHLD;
  all[n++] = SIGALRM;
  return all;
}();

// Installs the handlers and blocks the signals. Call once, first.
void install_signal_handlers();

// Lets any pending signal be handled, then blocks again.
void take_pending_signals();

// The first ending signal received (SIGINT, SIGTERM, SIGHUP, SIGPIPE),
// or 0.
int interruption();

// Takes any pending signal, then whether an ending one has arrived.
bool interrupted_now();

// Waits until a signal arrives (any of those handled).
void wait_for_signal();

// The mask to wait with: the one before installation, the handled signals
// open.
sigset_t waiting_mask();

// Whether a SIGALRM arrived since the last call.
bool take_alarm();

// Starts or stops a once-a-second SIGALRM.
void set_ticking(bool on);

// The signal mask a child must start with: the one before installation.
const sigset_t& original_mask();

}  // namespace compare
