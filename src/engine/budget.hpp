// What the time budget must hold: every figure's first stage, estimated
// before it runs from the length its blocks are scaled to, so that a
// budget too short is refused before anything is measured and a figure
// the time left cannot hold is not begun.
#pragma once

#include "common/tests.hpp"

namespace engine {

// A bulk block moves the whole 8 MiB file once, whatever the block length,
// and writes the file anew or removes its copy first, untimed: counted at
// this many seconds.
inline constexpr double bulk_block_allowance = 0.05;

// Rounds a first stage is counted at beyond its own: round 0 and the
// probes that set the count (about one more round).
inline constexpr int calibration_rounds = 2;

// The wall time a figure's calibration and first stage are expected to
// take with this many directories: (first stage + calibration_rounds)
// rounds of 2 blocks per directory.
double first_stage_estimate(test_id test, int directories, double block_seconds);

// The share of the budget the latency figures take, at least, when asked
// for beside the rate figures; with one directory they take it all.
inline constexpr double latency_share = 0.25;

// The first stages of the six latency figures (three tests, both scopes).
double latency_first_stages(int directories, double block_seconds);

// The shortest budget that holds the first stages of all the figures (the
// twelve rate figures with two directories or more, the latency figures
// when asked for), in whole seconds.
double shortest_budget(int directories, double block_seconds, bool latency = false);

// The part of the budget the rate figures may use: all of it without
// latency figures, else what the latency figures' share leaves.
double rate_budget(double budget_seconds, int directories, double block_seconds, bool latency);

}  // namespace engine
