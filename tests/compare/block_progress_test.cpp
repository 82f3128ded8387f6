// The blocks comparison's time left: the budget, "at most", until a
// figure's rounds are planned; then the estimate, "about", from the
// rounds planned, the time the rounds took and the plan's first stages
// for the figures to come, never past the budget. Worked out by hand for
// the real engine's plans of figures, each first stage set to a round
// number: 0.88 s (22 rounds of 4 blocks of 0.01 s), a bulk one's 4.4 s.
#include <gtest/gtest.h>

#include <sstream>

#include "comparing/blocks/block_progress.hpp"
#include "comparing/blocks/end_estimate.hpp"
#include "engine/budget.hpp"
#include "engine/figure_plan.hpp"

namespace {

using compare::blocks::BlockProgress;
using compare::blocks::EndEstimate;

constexpr double block = 0.01;

// A figure's record after rounds rounds (round 0 besides) of 20 in its
// first stage, planned (0: not yet) and seconds in all.
engine::FigureRecord record(const engine::PlannedFigure& figure, int rounds, int planned,
                            double seconds) {
  engine::FigureRecord r;
  r.test = figure.test->words;
  r.scope = figure.scope();
  r.latency = figure.kind == engine::FigureKind::latency;
  r.first_stage = 20;
  r.rounds = rounds;
  r.planned = planned;
  r.seconds = seconds;
  return r;
}

// The twelve rate figures of two directories: the six tests single, then
// in a team; 0-3 and 6-9 time calls, 4, 5, 10 and 11 are bulk.
// The engine's plan with the first stages the cases are worked out on.
std::vector<engine::PlannedFigure> with_round_stages(std::vector<engine::PlannedFigure> plan) {
  for (engine::PlannedFigure& figure : plan)
    figure.first_stage_seconds = figure.test->bulk ? 4.4 : 0.88;
  return plan;
}

const std::vector<engine::PlannedFigure> rates =
    with_round_stages(engine::plan_figures(2, false, 2, block));

TEST(EndEstimate, FromTheRoundsPlannedAndTheFiguresLikeEachToCome) {
  // The plan the cases are worked out on.
  ASSERT_EQ(rates.size(), 12u);
  ASSERT_NEAR(rates[0].first_stage_seconds, 0.88, 1e-9);
  ASSERT_NEAR(rates[4].first_stage_seconds, 4.4, 1e-9);
  struct Settled {
    std::size_t index;
    double seconds;
    bool short_of_precision = false;
  };
  const struct {
    const char* what;
    std::vector<Settled> settled;  // figures ended, each planned
    std::size_t now;
    int rounds, planned;
    double seconds, spent, budget;
    std::optional<double> left;
  } cases[] = {
      {"the first figure's first stage: nothing known", {}, 0, 12, 0, 1.3, 2, 300, std::nullopt},
      // 20 rounds left at 0.1 s: 2 s, the figure 4.1 s where 0.88 s was
      // expected; the other seven figures that time calls as many times
      // theirs (4.1 s each), the four bulk ones as the plan expects them.
      {"the first figure planned", {}, 0, 20, 40, 2.1, 10, 300, 2 + 7 * 4.1 + 4 * 4.4},
      {"never past the budget", {}, 0, 20, 40, 2.1, 10, 30, 20.0},
      {"a budget already spent", {}, 0, 20, 40, 2.1, 40, 30, 0.0},
      // Streams took 4.1 s, descriptors as expected: their team figures
      // follow their own test, the byte-wise ones both (2.49 s); the
      // byte-wise write, 5 rounds in at 0.1 s, needs 1.89 s more.
      {"each test after its own, else after its kind",
       {{0, 4.1}, {1, 0.88}},
       2,
       5,
       0,
       0.6,
       20,
       300,
       1.89 + 2.49 + 8.8 + 4.1 + 0.88 + 2.49 + 2.49 + 8.8},
      // A first stage slower than figures like it took: its own rounds
      // left at least (10 at 0.2 s).
      {"a first stage never cut short",
       {{0, 0.88}},
       1,
       10,
       0,
       2.2,
       10,
       300,
       2 + 2 * 0.88 + 8.8 + 4 * 0.88 + 8.8},
      // A bulk figure planned at 1.05 s where 4.4 s was expected: the bulk
      // ones to come as long, the team's others as their single figures.
      {"the bulk figures after the first of them",
       {{0, 4.1}, {1, 4.1}, {2, 4.1}, {3, 4.1}},
       4,
       20,
       20,
       1.05,
       30,
       300,
       1.05 + 4 * 4.1 + 1.05 + 1.05},
      // A figure settled short of the precision: the rest of the rate
      // figures' time goes to it, so they end with their part.
      {"a figure short of the precision takes what is left",
       {{0, 4.1, true}},
       1,
       20,
       40,
       2.1,
       10,
       300,
       290.0},
      {"and after the last rate figure too", {{0, 4.1, true}}, 11, 20, 40, 2.1, 250, 300, 50.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndEstimate estimate(rates, c.budget, c.budget);
    for (const Settled& s : c.settled)
      estimate.settled(s.index, record(rates[s.index], 20, 20, s.seconds), s.short_of_precision);
    const auto left =
        estimate.seconds_left(c.now, record(rates[c.now], c.rounds, c.planned, c.seconds), c.spent);
    ASSERT_EQ(left.has_value(), c.left.has_value());
    if (left) {
      EXPECT_NEAR(*left, *c.left, 1e-9);
    }
  }
}

// The latency figures take as many first stages as their share holds, so
// the comparison ends with the budget until the last of them is planned.
TEST(EndEstimate, LatencyFiguresFillTheBudget) {
  const auto both = engine::plan_figures(2, true, 2, block);
  const auto alone = engine::plan_figures(1, true, 2, block);
  ASSERT_EQ(both.size(), 18u);
  ASSERT_EQ(alone.size(), 6u);
  const double budget = 300;
  const double rates_until = engine::rate_budget(budget, 2, block, true, 2);
  ASSERT_LT(rates_until, budget);
  const struct {
    const char* what;
    const std::vector<engine::PlannedFigure>& plan;
    double rates_until;
    std::size_t now;
    double spent;
    double left;
  } cases[] = {
      {"a rate figure planned", both, rates_until, 0, 10, 290},
      {"a latency figure planned, more to come", both, rates_until, 12, 250, 50},
      // 100 rounds left at 0.1 s.
      {"the last latency figure planned", both, rates_until, 17, 280, 10},
      {"the last of them past the budget", both, rates_until, 17, 295, 5},
      {"one directory: the first of them planned", alone, 0, 0, 1, 299},
      {"one directory: the last of them planned", alone, 0, 5, 200, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EndEstimate estimate(c.plan, c.rates_until, budget);
    const auto left = estimate.seconds_left(c.now, record(c.plan[c.now], 100, 200, 10.1), c.spent);
    ASSERT_TRUE(left.has_value());
    EXPECT_NEAR(*left, c.left, 1e-9);
  }
}

// The line's words: which time left it shows, and how it is told.
TEST(BlockProgress, SaysWhetherTheTimeLeftIsTheBudgetOrTheEstimate) {
  std::ostringstream err;
  const auto begin = BlockProgress::Clock::now();
  const auto at = [&](int seconds) { return begin + std::chrono::seconds(seconds); };
  BlockProgress progress(err, false, rates, 300, 300, begin);
  EXPECT_EQ(progress.line(1, record(rates[0], 12, 0, 1.3), at(30)),
            "figure 1/12 files-streams single: first stage 12/20, at most 4:30 left");
  EXPECT_EQ(progress.line(1, record(rates[0], 20, 40, 2.1), at(30)),
            "figure 1/12 files-streams single: round 20/40, about 0:48 left");
  // Once a figure was planned, the next one's first stage has an estimate.
  progress.settled(1, record(rates[0], 40, 40, 4.1), false);
  EXPECT_EQ(progress.line(2, record(rates[1], 3, 0, 0.4), at(35)),
            "figure 2/12 files-descriptors single: first stage 3/20, about 0:46 left");
  EXPECT_EQ(err.str(), "figure 1 of 12 files-streams single: 40 rounds in 4.1 s\n");

  const auto both = engine::plan_figures(2, true, 2, block);
  BlockProgress latency(err, true, both, engine::rate_budget(300, 2, block, true, 2), 300, begin);
  EXPECT_EQ(latency.line(13, record(both[12], 5, 200, 0.6), at(250)),
            "figure 13/18 files-streams single latency: round 5/200, about 0:50 left");
}

}  // namespace
