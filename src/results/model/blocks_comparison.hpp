// A paired-blocks comparison as a whole: what was asked, what happened and
// every block measured. The comparison program fills it as it measures;
// the results tool reads it back from comparison.json and blocks.csv. Both
// print its summary and draw its chart from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/model/environment.hpp"
#include "results/model/figure.hpp"
#include "results/model/latency.hpp"
#include "results/model/paired_blocks.hpp"

namespace results::blocks {

// A figure whose first stage alone took longer than its share of the time.
struct Overrun {
  Test test;
  Scope scope;
  double share_seconds = 0;  // the figure's share of the time budget
  double seconds = 0;        // what its first stage took
};

// A figure the time budget ended early: a rate figure not started at
// all (rounds 0) or stopped within its first stage; a latency figure not
// started, or stopped within the rounds round 0 planned for it.
struct Unfinished {
  Test test;
  Scope scope;
  int rounds = 0;             // rounds done after round 0
  double left_seconds = 0;    // of the budget, when the figure was due to start
  double needed_seconds = 0;  // what its first stage was expected to take
  int planned_rounds = 0;     // a latency figure's, once round 0 planned them; else 0
};

struct BlocksComparison {
  // The directories' labels, the reference first; each names the folder
  // OUT/<label>/ that holds its environment.json.
  std::vector<std::string> directories;
  // Where each directory was measured, in the same order; empty when not
  // known, or nothing for a directory whose environment is not known.
  std::vector<std::optional<Environment>> environments;
  Settings settings;
  int threads = 1;  // the team's size in the overall scope
  // An MPI job's comparison (scopes one-client and all-clients): its
  // processes, and each process's host in rank order; 0 and none for one
  // client's.
  int processes = 0;
  std::vector<std::string> hosts;
  double time_budget_seconds = 0;  // --time
  double block_seconds = 0;        // --block-seconds
  std::optional<int> stopped_by;   // the signal that ended it, if one did
  std::vector<Overrun> overruns;
  std::vector<Unfinished> unfinished;
  // The latency figures the time budget did not begin (rounds 0) or cut
  // short within their planned rounds.
  std::vector<Unfinished> latency_unfinished;
  std::vector<Block> blocks;
  // Whether latency figures were asked for (latency.csv then holds their
  // rows), and the rows.
  bool latency_measured = false;
  std::vector<latency::Row> latency;
  // An MPI job's all-clients latency figures, per host (rows with a host;
  // batch 0 holding every round): what the slowest host's calls took.
  std::vector<latency::Row> host_latency;
  // The latency clock's step, the smallest non-zero difference of two
  // consecutive readings, measured before the first block; nothing for a
  // comparison whose files do not record it (the intervals' resolution
  // then takes it as 0).
  std::optional<std::uint64_t> clock_step_ns;
};

}  // namespace results::blocks
