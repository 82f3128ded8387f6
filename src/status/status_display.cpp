// The status line's process, and the console's listener that erases the
// line before every write to standard output.
//
// The line is drawn by a child process, not by a thread: a second thread
// would make the measuring process multi-threaded for the whole run, and
// the C and C++ libraries then leave their single-thread paths (the
// reference counts and locks of every stream opened in the file-handling
// cycles become atomic), which slows the single-thread tests measurably.
// The child shares two pages with the run: the progress words, and the
// terminal's state below.
//
// One process-shared mutex orders what reaches the terminal: the child
// draws under it, and a console line takes it to erase the line before its
// first byte. While a console line is open (begun and not yet flushed)
// nothing is drawn, so a report line never has the status line in the
// middle of it. A line written inside a timed span does not wait for the
// mutex: if the child is drawing just then, that line can follow the
// status text on the same row of a terminal both streams share.
//
// Nothing here waits on the terminal, which may be stopped (Ctrl-S) or
// full (a reader that stopped reading): the child and the run each write
// through a non-blocking description of their own (status/terminal_output),
// the mutex is never held across a wait, and what the terminal does not
// take is owed, paid before the next drawing; a drawing that finds bytes
// still owed is skipped. Only when standard output is that same terminal
// does the run erase through its own standard error and wait, as its
// report's next write would anyway.
#include "status/status_display.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "report/inside_span.hpp"
#include "status/progress.hpp"
#include "status/status_line.hpp"
#include "status/status_terminal.hpp"
#include "status/terminal_output.hpp"

namespace {

constexpr int status_fd = 2;
constexpr std::int64_t second_ns = 1000000000;
constexpr std::int64_t appear_after_ns = 2 * second_ns;  // a test shows once it has run this long
constexpr std::int64_t redraw_every_ns = second_ns;      // and is redrawn at most this often
constexpr std::int64_t idle_poll_ns = second_ns / 4;     // how soon a new test is noticed

// What the run and the child share about the terminal, in a page of its own.
struct shared_terminal {
  pthread_mutex_t lock;                // held while the line is drawn or erased
  std::atomic<bool> shown{false};      // the line is (or is owed to) the terminal (under lock)
  std::atomic<bool> line_open{false};  // a console line has begun and is not yet flushed
  std::atomic<bool> stopped{false};    // no line may be drawn any more (set under lock)
  owed_bytes owed;                     // what the terminal has not taken yet (under lock)
};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(sizeof(shared_terminal) <= 4096);

shared_terminal* terminal = nullptr;  // set while the line is wanted and running
// The descriptor this process writes the line through: its own
// non-blocking one, or standard error when standard output is that same
// terminal (in the run only).
int line_fd = -1;

// Takes the lock; a child that died holding it leaves it to be made
// consistent, not a run that waits for ever.
bool lock_terminal(bool wait) {
  const int result =
      wait ? pthread_mutex_lock(&terminal->lock) : pthread_mutex_trylock(&terminal->lock);
  if (result == EOWNERDEAD) {
    pthread_mutex_consistent(&terminal->lock);
    return true;
  }
  return result == 0;
}

void unlock_terminal() { pthread_mutex_unlock(&terminal->lock); }

// Under the lock: the erasure follows whatever is still owed.
void erase_if_shown() {
  if (!terminal->shown.load()) {
    pay(terminal->owed, line_fd);
    return;
  }
  send(terminal->owed, line_fd, status_erase_sequence, std::strlen(status_erase_sequence));
  terminal->shown.store(false);
}

// Erases the line before any output reaches the console; a line open
// stops the drawing until it is flushed.
class erasing_listener final : public console_listener {
 public:
  void before_output() override {
    if (console_line_inside_span) {
      terminal->line_open.store(true);
      if (lock_terminal(false)) {
        erase_if_shown();
        unlock_terminal();
      }
      return;
    }
    if (!lock_terminal(true)) return;
    terminal->line_open.store(true);
    erase_if_shown();
    unlock_terminal();
  }
  void after_flush() override { terminal->line_open.store(false); }
};

// Draws the line unless a console line is open or the run is done; true
// when drawn.
bool draw(const progress_snapshot& p, std::int64_t now, std::int64_t run_started_ns) {
  const std::string drawing = status_line_drawing(
      status_line_text(p, static_cast<double>(now - p.started_ns) / 1e9,
                       static_cast<double>(now - run_started_ns) / 1e9, terminal_columns(line_fd)));
  if (drawing.empty() || !lock_terminal(true)) return false;
  // A terminal still owed bytes is not taking them: this drawing is skipped.
  const bool may_draw =
      !terminal->stopped.load() && !terminal->line_open.load() && pay(terminal->owed, line_fd);
  if (may_draw) {
    send(terminal->owed, line_fd, drawing.data(), drawing.size());
    terminal->shown.store(true);
  }
  unlock_terminal();
  return may_draw;
}

void sleep_until(std::int64_t wake_ns) {
  const timespec wake{static_cast<time_t>(wake_ns / second_ns),
                      static_cast<long>(wake_ns % second_ns)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

// The child's whole life: it keeps only a non-blocking descriptor of the
// terminal of its own, dies with the run, and sleeps until the next moment
// a line may be drawn, draws it, repeats.
[[noreturn]] void child_main(pid_t run, const status_terminal& where, std::int64_t run_started_ns) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != run) ::_exit(0);  // the run ended before the line above took hold
  // Hold no file of the run's open: not its lock, not its results file, not
  // the end of a pipe that its reader waits on.
  ::close(0);
  ::close(1);
  if (::close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 1024; fd++) ::close(fd);
  }
  // The run's standard error is the child's too; a launcher's terminal is
  // opened through the launcher.
  line_fd = where.process == run ? open_terminal_again(status_fd)
                                 : open_terminal_of(where.process, status_fd);
  ::close(status_fd);
  if (line_fd < 0) ::_exit(0);
  std::int64_t next_draw = 0;
  while (!terminal->stopped.load()) {
    const std::int64_t now = progress_clock_ns();
    std::int64_t wake = now + idle_poll_ns;
    const progress_snapshot p = progress_now();
    if (p.test != progress_idle) {
      const std::int64_t earliest = std::max(p.started_ns + appear_after_ns, next_draw);
      if (now >= earliest) {
        if (draw(p, now, run_started_ns)) {
          next_draw = now + redraw_every_ns;
          wake = next_draw;
        }
      } else {
        wake = earliest;
      }
    }
    sleep_until(wake);
  }
  ::_exit(0);
}

// A page for the terminal's state, its mutex shared between processes and
// robust; nullptr when one cannot be had.
shared_terminal* map_shared_terminal() {
  void* page = ::mmap(nullptr, sizeof(shared_terminal), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return nullptr;
  auto* shared = new (page) shared_terminal();
  pthread_mutexattr_t attributes;
  bool ready = pthread_mutexattr_init(&attributes) == 0;
  ready = ready && pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
          pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
          pthread_mutex_init(&shared->lock, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  if (!ready) {
    ::munmap(page, sizeof(shared_terminal));
    return nullptr;
  }
  return shared;
}

}  // namespace

bool status_line_wanted(bool stderr_is_terminal, const char* setting, const char* term) {
  if (!stderr_is_terminal) return false;
  if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
  return true;
}

std::size_t terminal_columns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

struct status_display::running {
  explicit running(ConsoleSink& sink) : console(sink) {}
  ConsoleSink& console;
  erasing_listener listener;
  pid_t child = -1;
  int own_fd = -1;  // the run's own description of the terminal
};

status_display::status_display(ConsoleSink& console)
    : status_display(console, terminal_on_standard_error()) {}

status_display::status_display(ConsoleSink& console, std::optional<status_terminal> where) {
  if (!status_line_wanted(where.has_value(), std::getenv("ULVANE_YELB_STATUS"),
                          std::getenv("TERM")))
    return;
  // Without a description of its own, shared memory or a process to spare
  // (a process limit), the run goes on without the line.
  const int own_fd = open_status_terminal(*where);
  if (own_fd < 0) return;
  if (!progress_share_with_children() || (terminal = map_shared_terminal()) == nullptr) {
    ::close(own_fd);
    return;
  }
  const std::int64_t run_started_ns = progress_clock_ns();
  const pid_t run = ::getpid();
  // The child writes only its line, straight to the descriptor, and ends
  // with _exit or SIGKILL: the buffers it inherits are never flushed twice.
  const pid_t child = ::fork();
  if (child == 0) child_main(run, *where, run_started_ns);
  if (child < 0) {
    ::munmap(terminal, sizeof(shared_terminal));
    terminal = nullptr;
    ::close(own_fd);
    return;
  }
  // When standard output is this terminal, the report waits on it anyway;
  // erasing through standard error then keeps the line and the report in
  // order on the screen. A launcher's terminal is always erased through
  // the run's own description: what the run writes reaches it only once
  // the launcher has passed it on, later.
  const bool own_terminal = where->process == run;
  line_fd = own_terminal && same_terminal(STDOUT_FILENO, status_fd) ? status_fd : own_fd;
  auto r = std::make_unique<running>(console);
  r->child = child;
  r->own_fd = own_fd;
  console.listen(&r->listener);
  running_ = std::move(r);
}

status_display::~status_display() { stop(); }

void status_display::stop() {
  if (!running_) return;
  // Once stopped is set under the lock the child draws nothing more, so
  // the line erased here stays erased, and the child can go at once.
  const bool locked = lock_terminal(true);
  terminal->stopped.store(true);
  if (locked) {
    erase_if_shown();
    unlock_terminal();
  }
  ::kill(running_->child, SIGKILL);
  while (::waitpid(running_->child, nullptr, 0) < 0 && errno == EINTR) {
  }
  running_->console.listen(nullptr);
  ::close(running_->own_fd);
  running_.reset();
  ::munmap(terminal, sizeof(shared_terminal));
  terminal = nullptr;
  line_fd = -1;
}
