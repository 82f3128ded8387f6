// The paired blocks' error rates, simulated through the program's own
// planning and estimate: seeded rates fed to run_figure as the round
// source (round 0, the first stage, the rounds planned from it) and the
// figures estimated by estimate_all, as the summary estimates them. Each
// row of machines is a way blocks go wrong: plain noise, a machine that
// jumps between two levels for several rounds at a time, a place in the
// round that makes a block faster or slower, a stall in the first stage,
// and a single stall after it at a precision that takes hundreds of
// rounds. Seeded, so that a run is repeatable.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/figure_rounds.hpp"
#include "results/model/paired_blocks.hpp"

namespace {

namespace rb = results::blocks;
using engine::FigureRecord;
using engine::RoundResult;
using engine::run_figure;

const std::vector<std::string> directories{"a", "b"};

struct Machine {
  double noise = 0.15;                    // lognormal spread of a block's rate
  double switch_chance = 0;               // per block, of the machine's level jumping
  double slow_level = 0.6;                // the slow level's rate, against 1
  double place_effect[4] = {1, 1, 1, 1};  // by place in the round
  int stall_round = -1;      // a round with one stalled block (-1: none; 0: in the first stage)
  double stall_factor = 40;  // that block's time, times its own
};

struct Row {
  const char* what;
  Machine machine;
  double precision_percent;
  // The figure's share of the time: rounds last 0.01 s, so 3.2 s buy
  // about 300 rounds, as a share of a few minutes buys for real blocks.
  double share_seconds = 3.2;
};

// The figure's rounds from the machine, b at `truth` times a's rate.
engine::RoundSource rounds_of(const Machine& m, double truth, std::mt19937_64& random, bool& slow,
                              int stall_round) {
  return [&m, truth, &random, &slow, stall_round](int number) {
    std::normal_distribution<double> noise(0, m.noise);
    std::bernoulli_distribution jumps(m.switch_chance);
    std::uniform_int_distribution<int> place_of_stall(0, 3);
    const int stalled = number == stall_round ? place_of_stall(random) : -1;
    RoundResult result;
    const std::vector<int> order = rb::round_order(2, number);
    for (int p = 0; p < 4; p++) {
      if (m.switch_chance > 0 && jumps(random)) slow = !slow;
      double rate = 1000 * (slow ? m.slow_level : 1.0) * m.place_effect[p] *
                    (order[p] == 1 ? truth : 1.0) * std::exp(noise(random));
      if (p == stalled) rate /= m.stall_factor;
      result.blocks.push_back({directories[order[p]], results::Test::files_streams,
                               results::Scope::single, number, p, 100, 100 / rate, rate});
    }
    result.wall_seconds = 0.01;
    return result;
  };
}

struct Outcome {
  int families_excluding_truth = 0;
  int intervals_excluding_truth = 0;
  long rounds = 0;
};

// Replications of a family of 12 figures, each run by run_figure with the
// row's share of the time.
Outcome simulate(const Row& row, int replications, double truth, std::uint64_t seed) {
  rb::Settings settings;  // alpha 0.05
  settings.precision_percent = row.precision_percent;
  const int family = rb::family_size(2);
  const int first_stage = rb::first_stage_rounds(2);
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> in_first_stage(1, first_stage);
  bool slow = false;
  Outcome outcome;
  std::vector<rb::Block> table;
  for (int r = 0; r < replications; r++) {
    bool any = false;
    for (int figure = 0; figure < family; figure++) {
      table.clear();
      // A stall in the first stage falls in a round of it at random; one
      // after it, just after it.
      const int stall_round = row.machine.stall_round == 0  ? in_first_stage(random)
                              : row.machine.stall_round > 0 ? first_stage + row.machine.stall_round
                                                            : -1;
      run_figure(rounds_of(row.machine, truth, random, slow, stall_round),
                 results::Test::files_streams, results::Scope::single, directories, settings,
                 row.share_seconds, {}, table, {});
      const std::vector<rb::FigureEstimate> estimates =
          rb::estimate_all(table, directories, settings);
      if (estimates.size() != 1) {
        ADD_FAILURE() << row.what << ": no estimate";
        return outcome;
      }
      const rb::Estimate& e = estimates[0].estimate;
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

// Under the address sanitizer a round costs some ten times more, so fewer
// replications there: 200 still fail a rule whose error is twice alpha.
#ifdef __SANITIZE_ADDRESS__
constexpr int replications = 200;
#else
constexpr int replications = 600;
#endif

std::vector<Row> rows() {
  std::vector<Row> all;
  all.push_back({"plain_noise", Machine{}, 5});
  Machine jumps;
  jumps.switch_chance = 1.0 / 20;  // every 5 rounds on average
  all.push_back({"level_jumps", jumps, 5});
  Machine places;
  places.noise = 0.05;
  places.place_effect[0] = 0.8;
  places.place_effect[2] = 1.2;
  places.place_effect[3] = 0.9;
  all.push_back({"place_effect", places, 5});
  Machine early_stall;
  early_stall.noise = 0.05;
  early_stall.stall_round = 0;
  all.push_back({"stall_in_the_first_stage", early_stall, 5});
  // About 380 rounds for a spread of 0.05 at 1 %: one block stalled 40
  // times its length moves the figure's mean by about 1.8 / 380, half the
  // half-width, unless the variance counts it.
  Machine late_stall;
  late_stall.noise = 0.05;
  late_stall.stall_round = 3;
  all.push_back({"stall_after_the_first_stage", late_stall, 1, 5});
  return all;
}

// No true difference: a family's chance of any interval excluding no
// change stays within alpha, whatever the machine does.
TEST(BlocksSimulation, NoTrueDifferenceRarelyGivesAVerdict) {
  std::uint64_t seed = 20270101;
  for (const Row& row : rows()) {
    const int reps = row.precision_percent < 5 ? replications / 3 : replications;
    const Outcome outcome = simulate(row, reps, 1.0, seed++);
    const double share = static_cast<double>(outcome.families_excluding_truth) / reps;
    std::cout << row.what << ": families with an interval excluding no change "
              << outcome.families_excluding_truth << " of " << reps << "; mean rounds "
              << static_cast<double>(outcome.rounds) / (reps * 12) << '\n';
    EXPECT_LE(share, upper_limit(0.05, reps)) << row.what;
  }
}

// A true ratio is covered as often as the level says, and the intervals
// are not needlessly wide: misses happen.
TEST(BlocksSimulation, ATrueRatioIsCoveredAsOftenAsTheLevelSays) {
  const double truth = 1.3;
  const Row plain = rows().front();
  // As many replications under the sanitizers as without: the rows are
  // short, and the lower bound needs them.
  constexpr int families = 600;
  const Outcome outcome = simulate(plain, families, truth, 42);
  const int intervals = families * 12;
  const double per_figure = static_cast<double>(outcome.intervals_excluding_truth) / intervals;
  const double per_family = static_cast<double>(outcome.families_excluding_truth) / families;
  std::cout << "intervals missing the true ratio: " << outcome.intervals_excluding_truth << " of "
            << intervals << "; families: " << outcome.families_excluding_truth << " of " << families
            << '\n';
  EXPECT_LE(per_figure, upper_limit(0.05 / 12, intervals));
  EXPECT_LE(per_family, upper_limit(0.05, families));
  EXPECT_GE(per_figure, 0.05 / 12 / 4);
}

}  // namespace
