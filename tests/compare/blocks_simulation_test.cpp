// The paired blocks' error rates, simulated through the program's own
// planning and estimate: seeded rates fed to run_figure as the round
// source (round 0, the first stage, the rounds planned from it) and the
// figures estimated by estimate_all, as the summary estimates them. Each
// row of machines is a way blocks go wrong: plain noise, a machine that
// jumps between two levels for several rounds at a time, a place in the
// round that makes a block faster or slower, a stall in the first stage,
// and a single stall after it at a precision that takes hundreds of
// rounds; then, with a share that holds fewer rounds than the precision
// asks for and further stages given one at a time (extension_rounds,
// extend_figure) as the comparison gives its time left, plain noise, a
// ratio that wanders as a random walk and one that shifts halfway. A
// drifting ratio's truth is its mean over the rounds the estimate uses.
// Seeded, so that a run is repeatable.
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
  double walk_step = 0;      // spread of the log ratio's step from round to round
  int shift_round = -1;      // from this round on the log ratio is `shift` higher
  double shift = 0;
};

struct Row {
  const char* what;
  Machine machine;
  double precision_percent;
  // The figure's share of the time: rounds last 0.01 s, so 3.2 s buy
  // about 300 rounds, as a share of a few minutes buys for real blocks.
  double share_seconds = 3.2;
  // Further stages after the planned rounds: as many passes, each with
  // this share of the time (none when 0).
  int extension_passes = 0;
  double extension_share_seconds = 0;
};

// The figure's rounds from the machine, b at `truth` times a's rate (and
// the machine's walk and shift): each round's true log ratio goes to
// log_truths[round].
engine::RoundSource rounds_of(const Machine& m, double truth, std::mt19937_64& random, bool& slow,
                              int stall_round, std::vector<double>& log_truths) {
  return [&m, truth, &random, &slow, stall_round, &log_truths](int number) {
    std::normal_distribution<double> noise(0, m.noise);
    std::normal_distribution<double> step(0, m.walk_step);
    std::bernoulli_distribution jumps(m.switch_chance);
    std::uniform_int_distribution<int> place_of_stall(0, 3);
    const int stalled = number == stall_round ? place_of_stall(random) : -1;
    if (log_truths.size() <= static_cast<std::size_t>(number))
      log_truths.resize(static_cast<std::size_t>(number) + 1, std::log(truth));
    double log_truth =
        number > 0 ? log_truths[static_cast<std::size_t>(number) - 1] : std::log(truth);
    if (m.walk_step > 0 && number > 0) log_truth += step(random);
    if (number == m.shift_round) log_truth += m.shift;
    log_truths[static_cast<std::size_t>(number)] = log_truth;
    RoundResult result;
    const std::vector<int> order = rb::round_order(2, number);
    for (int p = 0; p < 4; p++) {
      if (m.switch_chance > 0 && jumps(random)) slow = !slow;
      double rate = 1000 * (slow ? m.slow_level : 1.0) * m.place_effect[p] *
                    (order[p] == 1 ? std::exp(log_truth) : 1.0) * std::exp(noise(random));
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
  long extensions = 0;  // further stages given, over all figures
};

// Replications of a family of 12 figures, each run by run_figure with the
// row's share of the time, then given the row's further stages. An
// interval misses when it excludes the true ratio averaged over the
// rounds its estimate uses (for a ratio that does not move, the ratio).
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
  std::vector<double> log_truths;
  for (int r = 0; r < replications; r++) {
    bool any = false;
    for (int figure = 0; figure < family; figure++) {
      table.clear();
      log_truths.clear();
      // A stall in the first stage falls in a round of it at random; one
      // after it, just after it.
      const int stall_round = row.machine.stall_round == 0  ? in_first_stage(random)
                              : row.machine.stall_round > 0 ? first_stage + row.machine.stall_round
                                                            : -1;
      const engine::RoundSource source =
          rounds_of(row.machine, truth, random, slow, stall_round, log_truths);
      FigureRecord record = run_figure(source, results::Test::files_streams, results::Scope::single,
                                       directories, settings, row.share_seconds, {}, table, {});
      for (int pass = 0; pass < row.extension_passes; pass++) {
        const int planned = engine::extension_rounds(record, table, directories, settings,
                                                     row.extension_share_seconds);
        if (planned <= record.rounds) break;
        engine::extend_figure(source, record, planned, {}, table, {});
      }
      outcome.extensions += record.extensions;
      const std::vector<rb::FigureEstimate> estimates =
          rb::estimate_all(table, directories, settings);
      if (estimates.size() != 1) {
        ADD_FAILURE() << row.what << ": no estimate";
        return outcome;
      }
      const rb::Estimate& e = estimates[0].estimate;
      outcome.rounds += e.rounds;
      double mean_log_truth = 0;
      for (int round = 1; round <= e.rounds; round++)
        mean_log_truth += log_truths[static_cast<std::size_t>(round)] / e.rounds;
      const double covered = std::exp(mean_log_truth);
      if (e.low > covered || e.high < covered) {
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
  // A share that holds two stages where the precision asks for about
  // seven, then one stage a pass: the figure is decided on again and
  // again, each time from its rounds so far.
  all.push_back({"stages_plain_noise", Machine{}, 5, 0.4, 12, 0.4});
  Machine walk;
  walk.walk_step = 0.005;  // about 7 % after 200 rounds
  all.push_back({"stages_random_walk", walk, 5, 0.4, 12, 0.4});
  Machine shift;
  shift.shift_round = 60;
  shift.shift = 0.1;
  all.push_back({"stages_level_shift", shift, 5, 0.4, 12, 0.4});
  return all;
}

bool has_stages(const Row& row) { return row.extension_passes > 0; }

// No true difference: a family's chance of any interval excluding no
// change stays within alpha, whatever the machine does.
TEST(BlocksSimulation, NoTrueDifferenceRarelyGivesAVerdict) {
  std::uint64_t seed = 20270101;
  for (const Row& row : rows()) {
    const int reps = row.precision_percent < 5 ? replications / 3 : replications;
    const Outcome outcome = simulate(row, reps, 1.0, seed++);
    const double share = static_cast<double>(outcome.families_excluding_truth) / reps;
    std::cout << row.what << ": families with an interval excluding the true ratio "
              << outcome.families_excluding_truth << " of " << reps << "; mean rounds "
              << static_cast<double>(outcome.rounds) / (reps * 12) << "; further stages "
              << static_cast<double>(outcome.extensions) / (reps * 12) << " a figure\n";
    EXPECT_LE(share, upper_limit(0.05, reps)) << row.what;
    // The rows with further stages do take them: most figures go on
    // past the rounds their first stage planned, many more than once.
    if (has_stages(row)) {
      EXPECT_GE(outcome.extensions, reps * 12 * 2) << row.what;
    }
  }
}

// A true ratio is covered as often as the level says, and the intervals
// are not needlessly wide: misses happen.
// So for the plain machine in two stages, and in many.
TEST(BlocksSimulation, ATrueRatioIsCoveredAsOftenAsTheLevelSays) {
  const double truth = 1.3;
  std::uint64_t seed = 42;
  for (const Row& row : rows()) {
    if (std::string(row.what) != "plain_noise" && std::string(row.what) != "stages_plain_noise")
      continue;
    // As many replications under the sanitizers as without: the rows are
    // short, and the lower bound needs them.
    constexpr int families = 600;
    const Outcome outcome = simulate(row, families, truth, seed++);
    const int intervals = families * 12;
    const double per_figure = static_cast<double>(outcome.intervals_excluding_truth) / intervals;
    const double per_family = static_cast<double>(outcome.families_excluding_truth) / families;
    std::cout << row.what
              << ": intervals missing the true ratio: " << outcome.intervals_excluding_truth
              << " of " << intervals << "; families: " << outcome.families_excluding_truth << " of "
              << families << '\n';
    EXPECT_LE(per_figure, upper_limit(0.05 / 12, intervals)) << row.what;
    EXPECT_LE(per_family, upper_limit(0.05, families)) << row.what;
    EXPECT_GE(per_figure, 0.05 / 12 / 4) << row.what;
  }
}

}  // namespace
