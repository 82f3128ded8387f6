// Handlers only set flags; everything else happens on the main path.
#include "comparing/signals.hpp"

#include <sys/time.h>

#include <initializer_list>

namespace compare {

namespace {

volatile std::sig_atomic_t received_interrupt = 0;
volatile std::sig_atomic_t received_alarm = 0;
sigset_t before{};
sigset_t handled{};

extern "C" void on_interrupt(int signal) {
  // Keeps the first ending signal; later ones do not replace it.
  if (received_interrupt == 0) received_interrupt = signal;
}
extern "C" void on_alarm(int) { received_alarm = 1; }
// Does nothing, but must be installed: a SIGCHLD left at its default action is discarded and would
// not end sigsuspend().
extern "C" void on_child(int) {}

}  // namespace

void install_signal_handlers() {
  sigemptyset(&handled);
  for (int signal : handled_signals) sigaddset(&handled, signal);
  // Blocks before any handler is installed, so a signal arriving in between stays pending, and
  // saves the earlier mask for children and for waiting.
  sigprocmask(SIG_BLOCK, &handled, &before);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait must return
  action.sa_handler = on_interrupt;
  for (const SignalName& ending : ending_signals) sigaction(ending.number, &action, nullptr);
  action.sa_handler = on_alarm;
  sigaction(SIGALRM, &action, nullptr);
  action.sa_handler = on_child;
  // A child that merely stops or continues does not wake the wait.
  action.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
}

void take_pending_signals() {
  sigset_t pending;
  sigpending(&pending);
  bool any = false;
  for (int signal : handled_signals) any = any || sigismember(&pending, signal);
  if (!any) return;
  // When an unblocked signal is pending, at least one is delivered before sigprocmask() returns,
  // so its handler has set its flag by the next line.
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
  sigprocmask(SIG_BLOCK, &handled, nullptr);
}

int interruption() { return received_interrupt; }

bool interrupted_now() {
  take_pending_signals();
  return interruption() != 0;
}

sigset_t waiting_mask() {
  sigset_t open = before;
  for (int signal : handled_signals) sigdelset(&open, signal);
  return open;
}

void wait_for_signal() {
  sigset_t open = waiting_mask();
  // Opens the mask and sleeps in one atomic step, then restores the blocked mask on return.
  sigsuspend(&open);
}

bool take_alarm() {
  bool was = received_alarm != 0;
  received_alarm = 0;
  return was;
}

void set_ticking(bool on) {
  itimerval timer{};
  if (on) {
    timer.it_interval.tv_sec = 1;
    // The first expiry must be non-zero to start the timer; the all-zero timer used when on is
    // false disarms it.
    timer.it_value.tv_sec = 1;
  }
  setitimer(ITIMER_REAL, &timer, nullptr);
}

const sigset_t& original_mask() { return before; }

}  // namespace compare
