// Paired short blocks: each figure's ratio against the reference directory,
// its simultaneous interval, the number of rounds to take and the verdict.
// Pure functions of the table of blocks, so that the comparison program,
// which measures the blocks, and the results tool, which reads them back
// from blocks.csv, compute the same numbers.
#pragma once

#include <array>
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
  Scope scope;         // single or overall; one_client or all_clients for an MPI job's
  int round;           // from 0; round 0 sets the count and is left out of the estimate
  int position;        // 0 to 2d - 1 within its round
  std::int64_t count;  // file cycles, or bytes written or read
  double seconds;
  double
      rate;  // count / seconds: files/sec or bytes/sec (for overall, the sum of the threads' rates)
  // The wall time of the block's whole round, untimed work included; 0
  // when not known (files written before it was recorded).
  double round_seconds = 0;
  // Of an all-clients block (every process of an MPI job at once; rate is
  // then the aggregate over the window, seconds the window): the sum of
  // the processes' rates, the process whose span ended last, the longest
  // span / the median span, and how far the window may be off from the
  // clock offsets. 0 and -1 elsewhere.
  double rate_sum = 0;
  int last_rank = -1;
  double slowest_to_median = 0;
  double clock_uncertainty = 0;
};

// The two scopes of a comparison's rate figures, in the order they are
// measured and listed: one thread, then the team; or, for every process
// of an MPI job, one client (process 0 alone), then all clients.
std::array<Scope, 2> figure_scopes(bool clients);

// Whether a table's blocks are an MPI job's (one-client or all-clients).
bool of_clients(std::span<const Block> blocks);

// The rounds are taken in batches of whole turns: a turn is d rounds for
// d directories, after which every directory has had every place in a
// round once, so that what a place does cancels within every batch and
// not only in the mean. The first stage is batch_count batches of one
// turn each; every figure's rounds are a whole number of first stages, so
// that batch_count batches of whole turns cover the first stage and,
// apart, the rounds after it.
inline constexpr int batch_count = 10;

// d rounds for d directories (one for a single directory).
int turn_rounds(int directories);

// batch_count turns: 20 rounds for two directories, 30 for three.
int first_stage_rounds(int directories);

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

// The rounds an estimate uses: the most that make batch_count equal batches
// of whole turns (a figure cut short by a signal or by the time may end
// between them; its last rounds are left out).
std::size_t usable_rounds(std::size_t rounds, int directories);

// The variance of one round's log ratio from the means of batch_count
// equal batches of whole turns over the usable rounds (batch_count - 1
// degrees of freedom): the variance of a batch mean times the batch's
// length. Needs at least first_stage_rounds(directories) values.
double batch_variance(std::span<const double> round_log_ratios, int directories);

// The two-sided Student t quantile for one figure of a family of
// family_size at family-wise level alpha (Bonferroni), with
// batch_count - 1 degrees of freedom.
double interval_quantile(double alpha, int family_size);

// The rounds a figure takes, from its first stage's variance alone: the
// fewest whole first stages whose half-width on the log scale, quantile *
// sqrt(variance / rounds), is within the precision, capped at
// affordable_rounds (rounded down to whole first stages, never below one).
// Decided once, so that no later round can end the figure on a lucky
// stretch; the later rounds give the interval its variance.
int planned_rounds(double variance, const Settings& settings, int family_size,
                   int affordable_rounds, int directories);

enum class Verdict { higher, lower, equal, undecided };

struct Estimate {
  int rounds = 0;        // rounds in the estimate (round 0 excluded)
  double log_ratio = 0;  // the mean log ratio over those rounds
  // Of one round's log ratio, from batch means of whole turns: over the
  // first stage when no round came after it, else the larger of the
  // variance over the rounds after it and that over all the rounds.
  double variance = 0;
  double standard_error = 0;  // of log_ratio: sqrt(variance / rounds)
  double quantile = 0;        // Student t with batch_count - 1 degrees of freedom, Bonferroni
  double ratio = 0;           // exp(log_ratio): directory / reference
  double low = 0;             // simultaneous interval, ratio scale
  double high = 0;
  Verdict verdict = Verdict::undecided;
  double reached_percent = 0;  // half-width reached, as a percentage on the ratio scale
  // When the half-width reached is wider than the precision aimed at: the
  // rounds (whole first stages) that would bring it there at this
  // variance, whatever the true ratio. (How many rounds would settle the
  // verdict depends on the true ratio, which a projection from the
  // measured one only guesses: no such count is made.)
  std::optional<int> rounds_to_precision;
  // Whether the ratio and both ends of its interval are finite and above
  // zero. When they are not (log ratios too large for a double to take
  // back to the ratio scale, from a file edited by hand), the verdict is
  // undecided and nothing more is promised.
  bool bounded = true;
};

// The interval at the family's quantile around a mean log ratio over
// this many rounds, from the variance of one round's log ratio, and its
// verdict (nothing said of more rounds).
Estimate interval_from(double mean, double variance, int rounds, const Settings& settings,
                       int family_size);

// The verdict of an interval given by its bounds on the log scale.
Verdict verdict_between(double low_log, double high_log, const Settings& settings);

// The estimate from the log ratios of the rounds taken (round 0 excluded),
// for a comparison of this many directories; needs at least
// first_stage_rounds(directories) of them.
Estimate estimate(std::span<const double> round_log_ratios, const Settings& settings,
                  int family_size, int directories);

// One headline figure of one directory beside the reference.
struct FigureEstimate {
  Test test;
  Scope scope;
  std::string directory;
  std::string reference;
  Estimate estimate;
  // The mean wall time of the figure's rounds (their untimed work
  // included, or the blocks' timed seconds where that is not known), for
  // "more time would settle it".
  double seconds_per_round = 0;
};

// Log ratios of each round (round 0 excluded) for directory `directory`
// against directories[0], for one test and scope: the mean log rate of the
// directory's blocks in the round minus the reference's mean log rate.
std::vector<double> round_log_ratios(std::span<const Block> blocks,
                                     std::span<const std::string> directories, Test test,
                                     Scope scope, const std::string& directory);

// Every figure the table has enough rounds for, in test order, single
// before overall, then directories in their order; figures with fewer than
// a first stage of rounds are left out.
std::vector<FigureEstimate> estimate_all(std::span<const Block> blocks,
                                         std::span<const std::string> directories,
                                         const Settings& settings);

// The stopping rule whole, as a pure function of the table: the rounds one
// figure takes once its first stage is in, the most any directory needs
// for the precision (from the first stage's rounds alone), capped by
// affordable_rounds (whole first stages, never fewer than one).
int plan_rounds(std::span<const Block> blocks, Test test, Scope scope,
                std::span<const std::string> directories, const Settings& settings,
                int affordable_rounds);

// The rounds a figure takes in all when more are added after the ones
// it has (rounds, the usable rounds of every directory so far), decided
// from those rounds alone: for the directory that needs the most, the
// whole first stages that bring its estimate's half-width within the
// precision at the estimate's variance, capped by affordable_rounds
// (rounded down to whole first stages); never fewer than rounds. What the
// added rounds measure cannot change their number.
int extended_rounds(std::span<const Block> blocks, Test test, Scope scope,
                    std::span<const std::string> directories, const Settings& settings, int rounds,
                    int affordable_rounds);

// A block that took more than this many times its figure's median block
// in its directory (the machine stopped or starved the process) marks its
// round as a stall.
inline constexpr double stall_factor = 5;

// Rounds with a stall, per directory (in the directories' order): a round
// counts for a directory when one of its blocks there is a stall. For one
// figure when test and scope are given, else over all figures.
std::vector<int> count_stalls(std::span<const Block> blocks,
                              std::span<const std::string> directories);
std::vector<int> count_stalls(std::span<const Block> blocks,
                              std::span<const std::string> directories, Test test, Scope scope);

}  // namespace results::blocks
