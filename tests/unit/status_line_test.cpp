// The live status line's wording, width and switches, and the progress
// words it is made from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../common/raw_terminal.hpp"
#include "status/progress.hpp"
#include "status/status_display.hpp"
#include "status/status_line.hpp"
#include "status/terminal_output.hpp"

namespace {

// Leaves the start time at its default, since status_line_text takes the elapsed times as
// arguments. A team of 0 gives the wording "single thread" without counts, while a team of 1 gives
// "1 thread" and "0 of 1 done".
progress_snapshot progress(progress_test test, std::int32_t team = 0, std::int32_t first = 0,
                           std::int32_t second = 0) {
  progress_snapshot p;
  p.test = test;
  p.team = team;
  p.first_done = first;
  p.second_done = second;
  return p;
}

// The MPI program's process 0: processes 0 alone, else the job's size.
progress_snapshot processes(progress_test test, std::int32_t team, std::int32_t done = 0) {
  // For processes the first counter is only process 0's own mark: with 3 processes a count of 1
  // reads "process 0 done, waiting for the others", not "1 of 3 done".
  progress_snapshot p = progress(test, team, done);
  p.runners = progress_processes;
  return p;
}

TEST(StatusLine, NamesTheTestWhoRunsItAndTheTimes) {
  const struct {
    progress_snapshot p;
    const char* text;
  } cases[] = {
      {progress(progress_stream_files),
       "Power of Handling Files -- Lower, single thread, 12 s in test, 40 s in all"},
      {progress(progress_descriptor_files),
       "Power of Handling Files -- Higher, single thread, 12 s in test, 40 s in all"},
      {progress(progress_bytewise_write),
       "Low writing and reading speeds: write, single thread, 12 s in test, 40 s in all"},
      {progress(progress_bytewise_read),
       "Low writing and reading speeds: read, single thread, 12 s in test, 40 s in all"},
      {progress(progress_bulk_read),
       "High writing and reading speeds: read, single thread, 12 s in test, 40 s in all"},
      {progress(progress_bulk_write),
       "High writing and reading speeds: write, single thread, 12 s in test, 40 s in all"},
      {progress(progress_stream_files, 4, 1),
       "Power of Handling Files -- Lower, 4 threads, 12 s in test, 40 s in all, 1 of 4 done"},
      {progress(progress_descriptor_files, 1),
       "Power of Handling Files -- Higher, 1 thread, 12 s in test, 40 s in all, 0 of 1 done"},
      {progress(progress_bytewise, 2, 2, 1),
       "Low writing and reading speeds, 2 threads, 12 s in test, 40 s in all, 2 of 2 done "
       "writing, 1 of 2 done reading"},
      {progress(progress_bulk, 128, 5, 0),
       "High writing and reading speeds, 128 threads, 12 s in test, 40 s in all, 5 of 128 done "
       "reading, 0 of 128 done writing"},
      {processes(progress_stream_files, 0),
       "Power of Handling Files -- Lower, process 0 only, 12 s in test, 40 s in all"},
      {processes(progress_bulk_write, 0, 1),
       "High writing and reading speeds: write, process 0 only, 12 s in test, 40 s in all"},
      {processes(progress_bytewise_write, 3),
       "Low writing and reading speeds: write, 3 processes, 12 s in test, 40 s in all"},
      {processes(progress_descriptor_files, 3, 1),
       "Power of Handling Files -- Higher, 3 processes, 12 s in test, 40 s in all, process 0 "
       "done, waiting for the others"},
      // One process waits for nobody.
      {processes(progress_bytewise_read, 1, 1),
       "Low writing and reading speeds: read, 1 process, 12 s in test, 40 s in all"},
  };
  // The seconds are cut, not rounded: 12.9 reads as 12 and 40.2 as 40. A width of 200 is more than
  // any of these texts needs, so none is shortened.
  for (const auto& c : cases) EXPECT_EQ(status_line_text(c.p, 12.9, 40.2, 200), c.text);
}

// On the common 80 columns, every line keeps both times whole, even a day
// into a run: of a team of up to 128 threads, of up to 9999 processes.
TEST(StatusLine, TimesSurviveEightyColumns) {
  // Starts after progress_idle, which has no text, and runs to progress_test_count, so a test
  // added between the two is checked as well.
  for (int t = progress_idle + 1; t < progress_test_count; t++) {
    const auto test = static_cast<progress_test>(t);
    // The tightest case fits exactly. "High writing and reading speeds: write" takes 38
    // characters, ", 9999 processes" 16, ", 9999 s in test" 16 and ", 99999 s" 9, together 79,
    // which is all that 80 columns allow. A longer test name or wording would cut the second time.
    for (const progress_snapshot& p :
         {progress(test), progress(test, 2), progress(test, 128), processes(test, 0),
          processes(test, 2, 1), processes(test, 9999, 1)}) {
      const std::string text = status_line_text(p, 9999, 99999, 80);
      // The search stops at the second "s" because the words after it may be cut.
      EXPECT_NE(text.find("9999 s in test, 99999 s"), std::string::npos) << text;
    }
  }
}

TEST(StatusLine, NothingBetweenTests) {
  EXPECT_EQ(status_line_text(progress(progress_idle), 5, 5, 80), "");
  // A value outside the known tests is treated like idle rather than used to look up a name.
  EXPECT_EQ(status_line_text(progress(static_cast<progress_test>(200)), 5, 5, 80), "");
  // No text gives no bytes at all, not even the erase sequence.
  EXPECT_EQ(status_line_drawing(""), "");
}

TEST(StatusLine, CutOneColumnShortOfTheWidth) {
  const progress_snapshot p = progress(progress_stream_files);
  // Width 21 leaves 20 characters.
  EXPECT_EQ(status_line_text(p, 2, 3, 21), "Power of Handling Fi");
  EXPECT_EQ(status_line_text(p, 2, 3, 1), "");
  // Taking one column from a width of 0 must not wrap round to a huge unsigned width, which would
  // let the whole line through.
  EXPECT_EQ(status_line_text(p, 2, 3, 0), "");
  const std::string whole = status_line_text(p, 2, 3, 1000);
  EXPECT_EQ(status_line_text(p, 2, 3, whole.size() + 1), whole);
}

TEST(StatusLine, TimesAreWholeSecondsNeverNegative) {
  const progress_snapshot p = progress(progress_bulk_read);
  // Both times are brought into range before they become integers, as converting a double as large
  // as 1e300 to an integer type is undefined. Here -3 becomes 0 and 1e300 stops at 1000000000000.
  EXPECT_EQ(status_line_text(p, -3, 1e300, 300),
            "High writing and reading speeds: read, single thread, 0 s in test, "
            "1000000000000 s in all");
}

TEST(StatusLine, DrawnOverTheRowAndErasedToItsEnd) {
  // The text overwrites the row from column one and the erase comes last, so a shorter line leaves
  // no tail of a longer one behind it.
  EXPECT_EQ(status_line_drawing("abc"), "\rabc\033[K");
  EXPECT_STREQ(status_erase_sequence, "\r\033[K");
}

// Only the exact setting "0" switches the line off; an empty one or "00" does not. An unset
// terminal type counts as able to erase, "dumb" does not.
TEST(StatusLine, ShownOnlyOnATerminalThatCanEraseUnlessSwitchedOff) {
  const struct {
    bool terminal;
    const char* setting;
    const char* term;
    bool wanted;
  } cases[] = {
      {false, nullptr, "xterm", false}, {true, nullptr, nullptr, true},
      {true, nullptr, "xterm", true},   {true, "0", "xterm", false},
      {true, "1", "xterm", true},       {true, "", "xterm", true},
      {true, "00", "xterm", true},      {true, nullptr, "dumb", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(status_line_wanted(c.terminal, c.setting, c.term), c.wanted)
        << c.terminal << " " << (c.setting ? c.setting : "(unset)") << " "
        << (c.term ? c.term : "(unset)");
}

TEST(StatusLine, WidthFromTheTerminal80WhenUnknown) {
  EXPECT_EQ(terminal_columns(-1), 80u);
  const int null = open("/dev/null", O_WRONLY);
  EXPECT_EQ(terminal_columns(null), 80u);
  close(null);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal here";
  winsize size{};
  size.ws_col = 123;
  size.ws_row = 7;
  // Both ends of a pseudo-terminal share one window size, so a size set on the master is what the
  // terminal end reports.
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  EXPECT_EQ(terminal_columns(terminal), 123u);
  size.ws_col = 0;  // a terminal that does not know its width
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminal_columns(terminal), 80u);
  close(terminal);
  close(master);
}

// Everything the master end has to read now.
std::string drain(int master) {
  std::string text;
  char chunk[4096];
  for (;;) {
    // The master must be non-blocking: on a blocking one, the read after the last waiting byte
    // would hang instead of ending the loop.
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

// The line's own description of a terminal: the run's stays blocking,
// nothing waits on a stopped or full terminal, and what it does not take
// is owed, then paid in order.
TEST(TerminalOutput, NeverWaitsAndOwesWhatTheTerminalDoesNotTake) {
  const std::optional<test_support::RawTerminal> pty = test_support::open_raw_terminal();
  if (!pty) GTEST_SKIP() << "no pseudo-terminal here";
  const int master = pty->master;
  const int terminal = pty->terminal;
  // A duplicated descriptor would share its file status flags with the original, so O_NONBLOCK
  // would reach the run's own output too. Opening the terminal again gives separate flags, as the
  // next checks show.
  const int again = open_terminal_again(terminal);
  ASSERT_GE(again, 0);
  EXPECT_EQ(fcntl(terminal, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(again, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_TRUE(same_terminal(terminal, again));
  const int null = open("/dev/null", O_WRONLY);
  EXPECT_FALSE(same_terminal(terminal, null));
  EXPECT_EQ(open_terminal_again(null), -1);
  close(null);

  owed_bytes owed;
  // Output stopped, as by Ctrl-S: nothing taken, all owed.
  ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
  send(owed, again, "\rabc\033[K", 7);
  EXPECT_EQ(owed.size, 7u);
  EXPECT_FALSE(pay(owed, again));
  ASSERT_EQ(tcflow(terminal, TCOON), 0);
  EXPECT_TRUE(pay(owed, again));
  EXPECT_EQ(drain(master), "\rabc\033[K");

  // A full buffer: the bytes it does not take wait, in order, until it is
  // read again.
  const std::string block(256, 'x');
  std::size_t sent = 0;
  // The 16 MiB bound ends the loop on a terminal that keeps taking everything; the assertion after
  // it then fails instead of the test hanging.
  while (owed.size == 0 && sent < (std::size_t{16} << 20)) {
    send(owed, again, block.data(), block.size());
    sent += block.size();
  }
  ASSERT_GT(owed.size, 0u);
  // Sent while bytes are still owed, so these four must queue behind them and not overtake the
  // unfinished block.
  send(owed, again, "\r\033[K", 4);
  std::string received;
  // Each round pays what fits, then drains the master to make room for the next.
  for (int round = 0; round < 10000 && !(pay(owed, again) && owed.size == 0); round++)
    received += drain(master);
  // The loop ends right after a payment, before draining, so the last bytes paid are still to be
  // read.
  received += drain(master);
  EXPECT_EQ(owed.size, 0u);
  // Every block counts in full, including the one taken only in part, so a lost or repeated byte
  // shows here.
  EXPECT_EQ(received.size(), sent + 4);
  EXPECT_TRUE(received.ends_with(block + "\r\033[K"));

  // A terminal that is gone is owed nothing.
  close(master);
  send(owed, again, "abc", 3);
  EXPECT_EQ(owed.size, 0u);
  close(again);
  close(terminal);
}

TEST(Progress, TestTeamStartAndCountersAsStored) {
  const std::int64_t before = progress_clock_ns();
  progress_begin(progress_bytewise, 3);
  progress_span_done(0);
  progress_span_done(0);
  progress_span_done(1);
  progress_snapshot p = progress_now();
  EXPECT_EQ(p.test, progress_bytewise);
  EXPECT_EQ(p.team, 3);
  // The start must come from the same clock as progress_clock_ns, between the reading before the
  // call and one after it.
  EXPECT_GE(p.started_ns, before);
  EXPECT_LE(p.started_ns, progress_clock_ns());
  EXPECT_EQ(p.first_done, 2);
  EXPECT_EQ(p.second_done, 1);
  progress_begin(progress_bulk_write, 0);  // a new test starts its counters afresh
  p = progress_now();
  EXPECT_EQ(p.test, progress_bulk_write);
  EXPECT_EQ(p.team, 0);
  EXPECT_EQ(p.first_done, 0);
  EXPECT_EQ(p.second_done, 0);
  progress_end();
  EXPECT_EQ(progress_now().test, progress_idle);
}

// The MPI program's process 0 tells its processes through the same words,
// the largest count it can and no negative one.
TEST(Progress, ProcessesAsStoredAndTheSixTestsAsTheSingleThreadsTell) {
  // Counts are limited, not masked: 1 << 30 reads back as 8388607, whereas keeping its low 23 bits
  // would give 0.
  const struct {
    std::int32_t stored;
    std::int32_t read;
  } counts[] = {
      {0, 0}, {1, 1}, {3, 3}, {-5, 0}, {(1 << 23) - 1, (1 << 23) - 1}, {1 << 30, (1 << 23) - 1}};
  for (const auto& c : counts) {
    progress_begin(progress_bulk_read, c.stored, progress_processes);
    const progress_snapshot p = progress_now();
    EXPECT_EQ(p.test, progress_bulk_read) << c.stored;
    EXPECT_EQ(p.runners, progress_processes) << c.stored;
    EXPECT_EQ(p.team, c.read) << c.stored;
  }
  // Leaving out the third argument means threads, even straight after a test told for processes.
  progress_begin(progress_bulk_read, 4);
  EXPECT_EQ(progress_now().runners, progress_threads);
  progress_end();

  // Indexed by test_id, so the order matters: bytewise writes before it reads, bulk reads before
  // it writes.
  const progress_test told[] = {progress_stream_files,   progress_descriptor_files,
                                progress_bytewise_write, progress_bytewise_read,
                                progress_bulk_read,      progress_bulk_write};
  for (int t = 0; t < test_count; t++)
    EXPECT_EQ(progress_of(static_cast<test_id>(t)), told[t]) << t;
  // The count itself is one past the last test and maps to idle.
  EXPECT_EQ(progress_of(test_count), progress_idle);
}

}  // namespace
