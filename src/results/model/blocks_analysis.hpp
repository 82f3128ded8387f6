// Everything a paired-blocks comparison's writers show, worked out once
// from the comparison: each figure's estimate or why it has none, the
// stalls, the latency table with its bulk rows and ratios, and the
// families. The summary, the chart, the JSON export and the exit status
// read it and only format; none of them estimates anything again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "results/model/blocks_comparison.hpp"
#include "results/model/drift.hpp"
#include "results/model/latency.hpp"
#include "results/model/paired_blocks.hpp"
#include "results/model/stragglers.hpp"

namespace results::blocks {

// What became of a figure.
enum class FigureState {
  measured,        // it has an estimate
  not_started,     // the time left could not hold its first stage
  cut_short,       // the time ran out within its first stage
  too_few_rounds,  // fewer rounds than a first stage, for another reason
};

// Why a figure's interval did not reach the precision aimed at, as far
// as its blocks tell: a stall in its rounds; a drift of its ratio; swings
// of its ratio slower than its first stage could see (its rounds varied
// swing_growth times as much as its first stage or more, and the
// precision asks for over swing_rounds_factor times the rounds it has:
// more time narrows it little); else the time, which did not hold the
// rounds its variance asks for (the comparison gives its time left to the
// figures short of the precision, so a longer --time gives them more).
enum class ShortReason { stall, drift, swings, time };

inline constexpr double swing_growth = 4;
inline constexpr double swing_rounds_factor = 10;

struct ShortOfPrecision {
  ShortReason reason = ShortReason::time;
  // The rounds the precision asks for at the estimate's variance, in
  // whole first stages (never fewer than its first stage planned); 0
  // when no int counts them.
  int wanted_rounds = 0;
  double variance_growth = 0;  // the estimate's variance over the first stage's
  int stalled_rounds = 0;      // in the directory and the reference
};

// One rate figure of one directory beside the reference.
struct FigureRow {
  Test test{};
  Scope scope{};
  std::string directory;
  std::size_t group = 0;  // the directory's index, the reference's being 0
  FigureState state = FigureState::too_few_rounds;
  int rounds = 0;  // the estimate's, else the rounds with a pair
  // Set when measured.
  std::optional<FigureEstimate> estimate;
  // Set when measured and its half-width is wider than the precision.
  std::optional<ShortOfPrecision> short_of_precision;
  // Set when measured: the line through its batch means.
  std::optional<Drift> drift;
  // Of a figure the budget ended early, as the comparison recorded it.
  std::optional<Unfinished> unfinished;
};

// How a latency figure ended: measured, as far as its rows and the
// comparison's record tell; begun, but the time ran out within the rounds
// its round 0 planned; without rows, not begun, the time left too short
// for its first stage; without rows or a record, a signal having stopped
// the comparison; without rows or a record otherwise (a failed call, or
// the time, ended the comparison before it).
enum class LatencyEnd {
  measured,
  not_started,
  cut_short,
  stopped,
  stopped_within,  // a signal stopped the comparison within its rounds
  not_reached,
};

// One latency figure (a test and scope), when it cannot give what the
// table shows of a measured one.
struct LatencyFigureState {
  Test test{};
  Scope scope{};
  LatencyEnd end = LatencyEnd::measured;
  bool measured = false;  // it has rows
  // Of a figure the time did not begin or cut short, as the comparison
  // recorded it.
  std::optional<Unfinished> unfinished;
  // Whether its batches can give ratios (two directories or more), and
  // what they hold and what is wrong with them when they cannot.
  bool ratios_possible = false;
  int rounds = 0;
  int batches = 0;
  latency::FigureBatches batch_rule;
};

struct BlocksAnalysis {
  int directories = 0;
  std::optional<int> stopped_by;  // the signal that ended the comparison, if one did
  int family = 0;                 // the rate figures' family
  // Every rate figure of every directory beside the reference, in test
  // order, single before overall, then directories in their order.
  std::vector<FigureRow> figures;
  // Rounds with a stall per directory, over every figure and per figure.
  std::vector<int> stalls;
  std::map<std::pair<Test, Scope>, std::vector<int>> figure_stalls;
  // With latency figures: the table (the timed calls' distributions, then
  // the bulk write's and read's from the rate blocks; the ratios and their
  // family) and each latency figure's state, in the order they are
  // measured.
  bool latency_measured = false;
  latency::LatencyTable latency;
  std::vector<LatencyFigureState> latency_figures;
  // An MPI job's all-clients calls per host, the slowest host marked.
  std::vector<latency::HostDistribution> host_latency;
  // An MPI job's all-clients figures: what held them back, per directory.
  std::vector<Stragglers> stragglers;

  // The figure of this directory, or nothing when there is none.
  const FigureRow* find(Test test, Scope scope, const std::string& directory) const;
  // Whether any rate figure has an estimate.
  bool any_estimate() const;
};

BlocksAnalysis analyse(const BlocksComparison& comparison);

}  // namespace results::blocks
