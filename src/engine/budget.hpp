// What the time budget must hold: every figure's first stage, estimated
// before it runs from the length its blocks are scaled to, so that a
// budget too short is refused before anything is measured and a figure
// the time left cannot hold is not begun.
#pragma once

#include "common/tests.hpp"
#include "common/workload.hpp"

namespace engine {

// Untimed work a block has whatever its test: entering its round's
// directory and, for the round, making and removing the round's
// subdirectories; and each worker's own: opening, closing and checking
// its files, removing a bulk write's copy (a team of fifteen took 15 to
// 21 ms a block for it here).
inline constexpr double block_untimed_allowance = 0.005;
inline constexpr double worker_untimed_allowance = 0.001;

// A whole file moved (a bulk block's one read or write, a file to read
// made in prepare, one written anew before a bulk read) is counted at
// 1 GB/s, a rate any local file system's page cache keeps: the machine
// this was checked on wrote a new 8 MiB file in 6 to 7.5 ms with one, two
// or fifteen workers, and a bulk block took 3 to 5 ms in one thread,
// 11 to 26 ms in a team of fifteen, untimed work included. prepare writes
// the workers' files one after another, so they count one after another;
// in a block the team's workers move their files at once (the span, and
// the rewrite before a bulk read), so a block counts one file, at the
// team's factor below.
inline constexpr double file_seconds = static_cast<double>(file_length) / 1e9;

// A team's block ends with its slowest thread, which the count scaled in
// round 0 does not foresee: its span is counted at this many times the
// length aimed at (fifteen threads' file blocks took 0.9 to 1.1 times it
// here, their byte-wise read 1.2 to 1.4 times, which its untimed files'
// allowance covers with the rest of its figure).
inline constexpr double team_block_factor = 1.25;

// Rounds a first stage is counted at beyond its own: round 0 and the
// probes that set the count (about one more round).
inline constexpr int calibration_rounds = 2;

// The wall time a figure's calibration and first stage are expected to
// take with this many directories and workers (1 in the single-thread
// scope, else the team's size): (first stage + calibration_rounds)
// rounds, each of 2 blocks per directory with their untimed work and the
// files its workers write untimed; a bulk block's span moves one file.
double first_stage_estimate(test_id test, int directories, double block_seconds, int workers);

// The share of the budget the latency figures take, at least, when asked
// for beside the rate figures; with one directory they take it all.
inline constexpr double latency_share = 0.25;

// The first stages of the six latency figures (three tests, both scopes),
// the team's of this size.
double latency_first_stages(int directories, double block_seconds, int threads);

// The shortest budget that holds the first stages of all the figures (the
// twelve rate figures with two directories or more, the latency figures
// when asked for) with a team of this size, in whole seconds.
double shortest_budget(int directories, double block_seconds, bool latency, int threads);

// The part of the budget the rate figures may use: all of it without
// latency figures, else what the latency figures' share leaves.
double rate_budget(double budget_seconds, int directories, double block_seconds, bool latency,
                   int threads);

}  // namespace engine
