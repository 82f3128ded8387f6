// Runs the real benchmark binary as a user would and reads what it leaves:
// console transcript, standard error, exit status, results file and the
// files in its working directory.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../common/files.hpp"

namespace e2e {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;

// Which standard streams a run gets on a pseudo-terminal of its own.
enum class Terminal { none, standard_error, both };

// How the pseudo-terminal's reader behaves: it reads all the time; or it
// holds off, with the terminal's buffer filled before the start (a reader
// that stopped reading) or its output stopped (tcflow TCOOFF, as Ctrl-S).
enum class TerminalReader { reads, stopped_reading, output_stopped };

// How the binary is started.
struct RunOptions {
  std::optional<fs::path> program;         // run instead of the benchmark (binary())
  std::vector<std::string> args;           // the program's arguments, none by default
  std::map<std::string, std::string> env;  // added to (or replacing) the test's environment
  std::optional<std::string> preload;      // library put into LD_PRELOAD
  bool remove_cwd_first = false;           // remove the working directory before exec
  int close_descriptor = -1;               // start with this descriptor (0, 1 or 2) closed
  unsigned timeout_seconds = 0;            // killed (exit_status -1) after this long; 0: never
  std::optional<unsigned long> file_size_limit;  // bytes, as ulimit -f sets it (RLIMIT_FSIZE)
  std::optional<std::string> console;  // standard output goes here (e.g. /dev/full), not to out
  // Mount a tmpfs over the working directory in a private mount namespace:
  // "ro" gives an unwritable directory, "size=N" a tiny full one. Its
  // contents are copied into RunResult::saved after the run, before the
  // mount ends.
  std::optional<std::string> tmpfs_options;
  // Standard error (or both output streams) on a new pseudo-terminal of
  // this many columns, the run's controlling terminal; what the program
  // wrote there is read into RunResult::terminal.
  Terminal terminal = Terminal::none;
  unsigned short terminal_columns = 80;
  bool merge_error = false;  // standard error into the standard output's file
  // A reader that holds off does so until release_when (asked ten times a
  // second) returns true, the program ends, or hold_seconds have passed;
  // then it reads what is left.
  TerminalReader terminal_reader = TerminalReader::reads;
  std::function<bool()> release_when;
  unsigned hold_seconds = 0;
};

struct RunResult {
  int exit_status = -1;            // exit code, or -1 when the program did not exit normally
  std::string out;                 // standard output (empty when it went to options.console)
  std::string err;                 // standard error
  std::string terminal;            // what the pseudo-terminal received (output post-processing on)
  fs::path dir;                    // working directory, or `saved` for a tmpfs run
  std::shared_ptr<TempDir> saved;  // what a tmpfs run left, copied out of the mount
  std::time_t started = 0;         // clock just before the start and just after the end,
  std::time_t finished = 0;        // to bound the time the results file is named from
  bool released = false;           // release_when returned true while the reader held off
};

// Path of the benchmark binary under test.
fs::path binary();

// Starts the binary in dir with standard input at end of file and waits.
RunResult run(const fs::path& dir, const RunOptions& options = {});

// Whether a tmpfs can be mounted in a private mount namespace here.
bool can_mount_tmpfs();

// The text split into lines at '\n'; a final line feed ends the last line
// rather than starting an empty one.
std::vector<std::string> split_lines(const std::string& text);

// Names of the regular files in dir, sorted.
std::vector<std::string> file_names(const fs::path& dir);

// The one results file in dir, if exactly one exists.
std::optional<fs::path> results_file(const fs::path& dir);

}  // namespace e2e
