// Paired short blocks: each figure's ratio against the reference directory,
// its simultaneous interval, the number of rounds to take and the verdict.
// Pure functions of the table of blocks, so that the comparison program,
// which measures the blocks, and the results tool, which reads them back
// from blocks.csv, compute the same numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "results/model/figure.hpp"

namespace results::blocks {

// One timed block, as a row of blocks.csv.
struct Block {
  std::string directory;  // the directory's label
  Test test;
  Scope scope;         // Scope::single or Scope::overall
  int round;           // from 0; round 0 sets the count and is left out of the estimate
  int position;        // 0 to 2d - 1 within its round
  std::int64_t count;  // file cycles, or bytes written or read
  double seconds;
  double
      rate;  // count / seconds: files/sec or bytes/sec (for overall, the sum of the threads' rates)
};

// The first stage: this many rounds after round 0, in batches of
// consecutive rounds, so that correlated neighbours share a batch.
inline constexpr int first_stage_rounds = 30;
inline constexpr int batch_count = 10;
inline constexpr int batch_length = first_stage_rounds / batch_count;

struct Settings {
  double alpha = 0.05;           // family-wise; Bonferroni over the family
  double margin_percent = 0;     // M: "equal" within +-M, "higher"/"lower" beyond it
  double precision_percent = 5;  // P: the half-width aimed at, on the log scale
};

// Directory indexes in the order round `round` measures them: forward from
// the directory whose turn it is to start (round mod d), then back, 2d
// entries for d directories: 0 1 1 0, then 1 0 0 1 for two; 0 1 2 2 1 0,
// 1 2 0 0 2 1, 2 0 1 1 0 2 for three. The mirror cancels a drift within a
// round; the turn gives every directory every place equally often over d
// rounds, so that what a place in the round does to a block (the caches
// the previous block left, the work between rounds) cancels too.
std::vector<int> round_order(int directories, int round = 0);

// The family: 12 headline figures (6 tests x single/overall) per directory
// beside the reference.
int family_size(int directories);

// The variance of one round's log ratio, from the means of batch_count
// batches of batch_length consecutive values among the first
// first_stage_rounds (batch_count - 1 degrees of freedom). Needs at least
// first_stage_rounds values.
double first_stage_variance(std::span<const double> round_log_ratios);

// The two-sided Student t quantile for one figure of a family of
// family_size at family-wise level alpha (Bonferroni), with
// batch_count - 1 degrees of freedom.
double interval_quantile(double alpha, int family_size);

// The fewest rounds (never fewer than first_stage_rounds) whose half-width
// on the log scale, quantile * sqrt(variance / rounds), is within the
// precision; capped at affordable_rounds when that is at least the first
// stage. Stein's two-stage rule: decided once, from the first stage alone.
int planned_rounds(double variance, const Settings& settings, int family_size,
                   int affordable_rounds);

enum class Verdict { higher, lower, equal, undecided };

struct Estimate {
  int rounds = 0;    // rounds in the estimate (round 0 excluded)
  double ratio = 0;  // exp of the mean log ratio: directory / reference
  double low = 0;    // simultaneous interval, ratio scale
  double high = 0;
  double variance = 0;  // first-stage variance of one round's log ratio
  Verdict verdict = Verdict::undecided;
  double reached_percent = 0;  // half-width reached, as a percentage on the ratio scale
  // For "undecided": the rounds that would make the interval settle the
  // question at the measured ratio, when that can be said.
  std::optional<int> rounds_to_settle;
  // Whether the ratio and both ends of its interval are finite and above
  // zero. When they are not (log ratios too large for a double to take
  // back to the ratio scale, from a file edited by hand), the verdict is
  // undecided and nothing more is promised.
  bool bounded = true;
};

// The estimate from the log ratios of the rounds taken (first stage first,
// round 0 excluded); needs at least first_stage_rounds of them.
Estimate estimate(std::span<const double> round_log_ratios, const Settings& settings,
                  int family_size);

// One headline figure of one directory beside the reference.
struct FigureEstimate {
  Test test;
  Scope scope;
  std::string directory;
  std::string reference;
  Estimate estimate;
  double seconds_per_round = 0;  // mean time of a round's blocks, for "more time would settle it"
};

// Log ratios of each round (round 0 excluded) for directory `directory`
// against directories[0], for one test and scope: the mean log rate of the
// directory's blocks in the round minus the reference's mean log rate.
std::vector<double> round_log_ratios(std::span<const Block> blocks,
                                     std::span<const std::string> directories, Test test,
                                     Scope scope, const std::string& directory);

// Every figure the table has enough rounds for, in test order, single
// before overall, then directories in their order; figures with fewer than
// first_stage_rounds rounds are left out.
std::vector<FigureEstimate> estimate_all(std::span<const Block> blocks,
                                         std::span<const std::string> directories,
                                         const Settings& settings);

}  // namespace results::blocks
