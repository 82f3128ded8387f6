// The paired blocks' error rates, simulated with the estimate's own code:
// rates with lognormal noise and a machine that jumps between two levels
// 40 % apart for several rounds at a time (a two-state Markov switch over
// the sequence of blocks, shared by neighbouring blocks), measured in
// rounds A B B A, stopped by the two-stage rule (first stage, then the
// planned rounds, capped by the time). Seeded, so that a run is repeatable.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "results/model/paired_blocks.hpp"

namespace {

namespace blocks = results::blocks;

struct Machine {
  std::mt19937_64 random;
  bool slow = false;
  // Per block: a switch every 20 blocks on average (5 rounds of 4).
  std::bernoulli_distribution switches{1.0 / 20};
  std::normal_distribution<double> noise{0, 0.15};

  double next_rate(double truth) {
    if (switches(random)) slow = !slow;
    return 1000 * (slow ? 0.6 : 1.0) * truth * std::exp(noise(random));
  }
};

const std::vector<std::string> directories{"a", "b"};

// Rounds first to last - 1 of one figure, `truth` being b's rate / a's.
void measure(Machine& machine, double truth, int first, int last,
             std::vector<blocks::Block>& table) {
  for (int round = first; round < last; round++) {
    const std::vector<int> order = blocks::round_order(2, round);
    for (int position = 0; position < 4; position++) {
      const int d = order[position];
      const double rate = machine.next_rate(d == 1 ? truth : 1.0);
      table.push_back({directories[d], results::Test::files_streams, results::Scope::single, round,
                       position, 100, 100 / rate, rate});
    }
  }
}

struct Outcome {
  int families_excluding_truth = 0;
  int intervals_excluding_truth = 0;
  long rounds = 0;
};

// Replications of a family of 12 figures, each stopped by the two-stage
// rule with at most `affordable` rounds.
Outcome simulate(int replications, double truth, int affordable, std::uint64_t seed) {
  const blocks::Settings settings;  // alpha 0.05, precision 5 %
  const int family = blocks::family_size(2);
  Machine machine{std::mt19937_64(seed)};
  Outcome outcome;
  std::vector<blocks::Block> table;
  for (int r = 0; r < replications; r++) {
    bool any = false;
    for (int figure = 0; figure < family; figure++) {
      table.clear();
      measure(machine, truth, 0, blocks::first_stage_rounds + 1, table);
      const std::vector<double> first = blocks::round_log_ratios(
          table, directories, results::Test::files_streams, results::Scope::single, "b");
      const int planned =
          blocks::planned_rounds(blocks::first_stage_variance(first), settings, family, affordable);
      measure(machine, truth, blocks::first_stage_rounds + 1, planned + 1, table);
      const blocks::Estimate e = blocks::estimate(
          blocks::round_log_ratios(table, directories, results::Test::files_streams,
                                   results::Scope::single, "b"),
          settings, family);
      outcome.rounds += e.rounds;
      if (e.low > truth || e.high < truth) {
        outcome.intervals_excluding_truth++;
        any = true;
      }
    }
    outcome.families_excluding_truth += any;
  }
  return outcome;
}

// The share's upper limit: the level plus three binomial standard errors.
double upper_limit(double level, int trials) {
  return level + 3 * std::sqrt(level * (1 - level) / trials);
}

// Under the address sanitizer a block costs some ten times more, so fewer
// replications there: 300 still fail a rule whose error is 9 % or more
// (twice alpha), or intervals too wide to ever miss.
#ifdef __SANITIZE_ADDRESS__
constexpr int replications = 300;
#else
constexpr int replications = 1000;
#endif
// Time for about 140 rounds a figure: the rule plans about 150 here, so
// that the cap and the precision each decide some figures.
constexpr int affordable_rounds = 140;

TEST(BlocksSimulation, NoTrueDifferenceRarelyGivesAVerdict) {
  const Outcome outcome = simulate(replications, 1.0, affordable_rounds, 20261215);
  const double share = static_cast<double>(outcome.families_excluding_truth) / replications;
  RecordProperty("family_error", std::to_string(share));
  std::cout << "families with an interval excluding no change: " << outcome.families_excluding_truth
            << " of " << replications << "; mean rounds "
            << static_cast<double>(outcome.rounds) / (replications * 12) << '\n';
  EXPECT_LE(share, upper_limit(0.05, replications));
}

TEST(BlocksSimulation, ATrueRatioIsCoveredAsOftenAsTheLevelSays) {
  const double truth = 1.3;
  const Outcome outcome = simulate(replications, truth, affordable_rounds, 42);
  const int intervals = replications * 12;
  const double per_figure = static_cast<double>(outcome.intervals_excluding_truth) / intervals;
  const double per_family = static_cast<double>(outcome.families_excluding_truth) / replications;
  std::cout << "intervals missing the true ratio: " << outcome.intervals_excluding_truth << " of "
            << intervals << "; families: " << outcome.families_excluding_truth << " of "
            << replications << '\n';
  // Each interval misses with at most alpha / 12, all of a family with at
  // most alpha; and they are not needlessly wide: misses happen.
  EXPECT_LE(per_figure, upper_limit(0.05 / 12, intervals));
  EXPECT_LE(per_family, upper_limit(0.05, replications));
  EXPECT_GE(per_figure, 0.05 / 12 / 4);
}

}  // namespace
