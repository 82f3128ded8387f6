// The status line's thread, and the buffer put in front of the console's
// own so that every report line first erases the status line.
//
// One mutex orders what reaches the terminal: the thread draws under it,
// and a console line takes it to erase the line before its first byte.
// While a console line is open (begun and not yet flushed) nothing is
// drawn, so a report line never has the status line in the middle of it.
// A line written inside a timed span does not wait for the mutex: if the
// thread is drawing just then, that line can follow the status text on the
// same row of a terminal both streams share.
#include "driver/status_display.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>

#include "report/inside_span.hpp"
#include "report/status_line.hpp"
#include "state/progress.hpp"

namespace {

constexpr int status_fd = 2;
constexpr std::int64_t second_ns = 1000000000;
constexpr std::int64_t appear_after_ns = 2 * second_ns;  // a test shows once it has run this long
constexpr std::int64_t redraw_every_ns = second_ns;      // and is redrawn at most this often
constexpr std::int64_t idle_poll_ns = second_ns / 4;     // how soon a new test is noticed

std::mutex terminal;                 // held while the line is drawn or erased
bool shown = false;                  // the line is on the terminal (under terminal)
std::atomic<bool> line_open{false};  // a console line has begun and is not yet flushed

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a terminal that is gone: nothing more to show
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Under terminal.
void erase_if_shown() {
  if (!shown) return;
  write_all(status_fd, status_erase_sequence, std::strlen(status_erase_sequence));
  shown = false;
}

// Called before any output reaches the console.
void before_console_output() {
  if (console_line_inside_span) {
    line_open.store(true);
    std::unique_lock<std::mutex> lock(terminal, std::try_to_lock);
    if (lock.owns_lock()) erase_if_shown();
    return;
  }
  std::lock_guard<std::mutex> lock(terminal);
  line_open.store(true);
  erase_if_shown();
}

// Passes everything to the console's own buffer, unchanged and unbuffered.
class erasing_buffer : public std::streambuf {
 public:
  explicit erasing_buffer(std::streambuf* target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    before_console_output();
    return target_->sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    before_console_output();
    return target_->sputn(s, n);
  }
  int sync() override {
    const int result = target_->pubsync();
    line_open.store(false);
    return result;
  }

 private:
  std::streambuf* target_;
};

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
  explicit running(std::streambuf* console) : original(console), guard(console) {}

  // Sleeps until the next moment a line may be drawn, draws it, repeats.
  void loop() {
    std::int64_t next_draw = 0;
    std::unique_lock<std::mutex> lock(stop_mutex);
    while (!stop_requested) {
      const std::int64_t now = progress_clock_ns();
      std::int64_t wake = now + idle_poll_ns;
      const progress_snapshot p = progress_now();
      if (p.test != progress_idle) {
        const std::int64_t earliest = std::max(p.started_ns + appear_after_ns, next_draw);
        if (now >= earliest) {
          if (draw(p, now)) {
            next_draw = now + redraw_every_ns;
            wake = next_draw;
          }
        } else {
          wake = earliest;
        }
      }
      stop_signal.wait_until(lock,
                             std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wake)),
                             [this] { return stop_requested; });
    }
  }

  // Draws the line unless a console line is open; true when drawn.
  bool draw(const progress_snapshot& p, std::int64_t now) const {
    const std::string drawing = status_line_drawing(status_line_text(
        p, static_cast<double>(now - p.started_ns) / 1e9,
        static_cast<double>(now - run_started_ns) / 1e9, terminal_columns(status_fd)));
    if (drawing.empty()) return false;
    std::lock_guard<std::mutex> lock(terminal);
    if (line_open.load()) return false;
    write_all(status_fd, drawing.data(), drawing.size());
    shown = true;
    return true;
  }

  std::streambuf* original;
  erasing_buffer guard;
  std::int64_t run_started_ns = progress_clock_ns();
  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stop_requested = false;
  std::thread thread;
};

status_display::status_display() {
  if (!status_line_wanted(isatty(status_fd) == 1, std::getenv("ULVANE_YELB_STATUS"),
                          std::getenv("TERM")))
    return;
  auto r = std::make_unique<running>(std::cout.rdbuf());
  const std::ios_base::iostate state = std::cout.rdstate();
  std::cout.rdbuf(&r->guard);
  std::cout.setstate(state);
  try {
    r->thread = std::thread([p = r.get()] { p->loop(); });
  } catch (const std::system_error&) {
    // No thread to spare (a process limit): the run goes on without the line.
    std::cout.rdbuf(r->original);
    std::cout.setstate(state);
    return;
  }
  running_ = std::move(r);
}

status_display::~status_display() { stop(); }

void status_display::stop() {
  if (!running_) return;
  {
    std::lock_guard<std::mutex> lock(running_->stop_mutex);
    running_->stop_requested = true;
  }
  running_->stop_signal.notify_one();
  running_->thread.join();
  {
    std::lock_guard<std::mutex> lock(terminal);
    erase_if_shown();
  }
  const std::ios_base::iostate state = std::cout.rdstate();
  std::cout.rdbuf(running_->original);
  std::cout.setstate(state);
  running_.reset();
}
