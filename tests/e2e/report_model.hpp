// The report a run must print, section by section, for the console and for
// the results file. Each function consumes its section from a transcript,
// checks every figure by arithmetic against the others and returns the
// rates later sections are compared with.
#pragma once

#include <string>

#include "transcript.hpp"

namespace e2e {

enum class Sink { console, file };

struct Expectations {
  int threads = 1;               // the team size shown on "Thread(s): "
  bool limit_line = false;       // the maximum exceeded 128
  bool read_open_fails = false;  // byte-wise reads cannot open their files
  bool results_saved = true;     // the console names the saved results file
};

// Single-thread rates, the baselines of the improvements.
struct Baselines {
  double stream_files = 0, descriptor_files = 0;
  double bytewise_write = 0, bytewise_read = 0;
  double bulk_read = 0, bulk_write = 0;
};

void expect_banner(Transcript& t, Sink sink, const Expectations& e);
Baselines expect_single_phase(Transcript& t, Sink sink, const Expectations& e);
void expect_multi_file_handling(Transcript& t, Sink sink, const Expectations& e, bool streams,
                                double baseline);
void expect_multi_transfer(Transcript& t, Sink sink, const Expectations& e, const Baselines& b);
void expect_exit_lines(Transcript& t, const std::string& results_path);

// The whole console transcript and the whole results file of a run.
void expect_console(Transcript& t, const Expectations& e, const std::string& results_path);
void expect_results_file(Transcript& t, const Expectations& e);

// Relative closeness allowed between a printed figure and the same figure
// computed from other printed (six-digit) figures.
inline constexpr double six_digit_tolerance = 3e-5;

// Throws Mismatch unless printed and computed agree within the tolerance
// (or are both infinite).
void expect_close(double printed, double computed, const std::string& what);

}  // namespace e2e
