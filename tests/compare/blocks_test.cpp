// The blocks method's engine: real blocks in temporary directories for
// the order and the counts, and a seeded series of rates through the
// figure's round source for the stopping rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <sstream>

#include "../common/files.hpp"
#include "engine/block_runner.hpp"
#include "engine/budget.hpp"
#include "engine/extension_pass.hpp"
#include "engine/figure_plan.hpp"
#include "engine/figure_rounds.hpp"
#include "engine/latency_work.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;
namespace rb = results::blocks;
using namespace engine;

// Work subdirectories under a temporary directory, opened as the
// comparison opens them.
class Places {
 public:
  explicit Places(int count) {
    for (int i = 0; i < count; i++) {
      fs::path work = temp_.path() / std::string(1, static_cast<char>('a' + i));
      fs::create_directory(work);
      places_.push_back(
          {work.filename().string(), work.string(), ::open(work.c_str(), O_RDONLY | O_DIRECTORY)});
      labels_.push_back(places_.back().label);
    }
  }
  ~Places() {
    for (const Place& place : places_) ::close(place.fd);
  }
  const std::vector<Place>& places() const { return places_; }
  const std::vector<std::string>& labels() const { return labels_; }
  fs::path path(int i) const { return places_[static_cast<std::size_t>(i)].work; }

 private:
  test_support::TempDir temp_{"blocks-test"};
  std::vector<Place> places_;
  std::vector<std::string> labels_;
};

// Real blocks of tiny length: every round holds 2d blocks, mirrored, the
// start turning among the directories (A B B A, B A A B; A B C C B A,
// B C A A C B, C A B B A C), at one count in every directory, which round 0
// sets once for the rounds after, each round in a fresh subdirectory of
// every directory; the files are gone afterwards.
// Every test's row has its span and the steps around it, and a latency
// span exactly when it times calls.
TEST(Blocks, EveryRowHasItsSpanAndSteps) {
  for (const TestRow& row : test_rows) {
    EXPECT_NE(row.timed, nullptr) << results::test_name(row.words);
    EXPECT_NE(row.finish, nullptr) << results::test_name(row.words);
    EXPECT_EQ(row.latency != nullptr, row.calls.count != 0) << results::test_name(row.words);
  }
}

// One plan of the figures: the rate figures (every test in one thread,
// then in the team), then the latency figures likewise; the shortest
// budget is its first stages together.
TEST(Blocks, ThePlanListsTheFiguresInTheirMeasuringOrder) {
  struct Case {
    int directories;
    bool latency;
    std::size_t rates, latencies;
  } cases[] = {{2, false, 12, 0}, {2, true, 12, 6}, {3, true, 12, 6}, {1, true, 0, 6}};
  for (const Case& c : cases) {
    const std::vector<PlannedFigure> plan = plan_figures(c.directories, c.latency, 4, 0.05);
    ASSERT_EQ(plan.size(), c.rates + c.latencies) << c.directories;
    double seconds = 0;
    for (std::size_t i = 0; i < plan.size(); i++) {
      const bool rate = i < c.rates;
      const std::size_t per_scope = rate ? 6 : 3;
      const std::size_t at = rate ? i : i - c.rates;
      EXPECT_EQ(plan[i].kind, rate ? FigureKind::rate : FigureKind::latency);
      EXPECT_EQ(plan[i].threads, at < per_scope ? 0 : 4);
      EXPECT_TRUE(rate || has_latency(plan[i].test->id));
      if (rate) {
        EXPECT_EQ(plan[i].test->id, static_cast<test_id>(at % per_scope));
      }
      EXPECT_EQ(plan[i].first_stage_seconds,
                first_stage_estimate(plan[i].test->id, c.directories, 0.05,
                                     plan[i].threads == 0 ? 1 : 4));
      seconds += plan[i].first_stage_seconds;
    }
    EXPECT_EQ(shortest_budget(c.directories, 0.05, c.latency, 4), std::ceil(seconds));
  }
}

// The shortest budget grows with the team: each worker's untimed work
// and the files prepared for it, and the team's slowest thread. Worked by
// hand for two directories and blocks of 0.05 s: 22 rounds of 4 blocks; a
// block 0.05 s with 0.005 s of untimed work and 0.001 s a worker (in a
// team of fifteen 0.05 x 1.25 + 0.02 = 0.0825 s); a whole file moved
// 0.008388608 s: a bulk block's span and the rewrite before a bulk read
// (1.25 times it in a team, whose workers move theirs at once), and each
// worker's file to read, made one after another once a round per
// directory for the byte-wise read.
TEST(Blocks, TheShortestBudgetCountsTheTeamAndTheUntimedWork) {
  const double file = 0.008388608;
  // One thread: 3 x 88 x 0.056, the byte-wise read's 22 x 2 x
  // (0.112 + file), the bulk read's and write's 88 blocks.
  const double single_scope =
      3 * 88 * 0.056 + 44 * (0.112 + file) + 88 * (2 * file + 0.006) + 88 * (file + 0.006);
  // A team of fifteen.
  const double team_scope = 3 * 88 * 0.0825 + 44 * (0.165 + 15 * file) + 88 * (2.5 * file + 0.02) +
                            88 * (1.25 * file + 0.02);
  const double latency_stages = 3 * 88 * 0.056 + 3 * 88 * 0.0825;
  struct Case {
    int directories;
    bool latency;
    int threads;
    double seconds;
  } cases[] = {
      {2, false, 1, std::ceil(2 * single_scope)},
      {2, true, 1, std::ceil(2 * single_scope + 6 * 88 * 0.056)},
      {2, false, 15, std::ceil(single_scope + team_scope)},
      {2, true, 15, std::ceil(single_scope + team_scope + latency_stages)},
      {1, true, 1, 9},  // six latency first stages of 12 rounds of 2 blocks of 0.056 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.directories << " directories, " << c.threads
                                    << " threads, latency " << c.latency);
    EXPECT_EQ(shortest_budget(c.directories, 0.05, c.latency, c.threads), c.seconds);
  }
  double before = 0;
  for (int threads : {1, 2, 4, 15, 64, 128}) {
    const double seconds = shortest_budget(2, 0.05, true, threads);
    EXPECT_GT(seconds, before) << threads;
    before = seconds;
  }
}

// The clock's step from differences of consecutive readings: the grain
// they fall on, not the smallest of them, which is a reading's cost.
TEST(Blocks, TheClockStepIsTheGrainOfTheReadings) {
  auto repeated = [](std::initializer_list<std::uint64_t> values, int times) {
    std::vector<std::uint64_t> all;
    for (int i = 0; i < times; i++) all.insert(all.end(), values);
    return all;
  };
  std::vector<std::uint64_t> tens = repeated({20, 21, 30, 31, 20, 20, 40}, 100);
  tens.insert(tens.end(), {812, 813, 1973, 9184});  // interruptions, once each
  std::vector<std::uint64_t> fine = repeated({22, 23, 24, 25, 26, 27}, 50);
  struct Case {
    const char* what;
    std::vector<std::uint64_t> differences;
    std::uint64_t step;
  } cases[] = {
      {"steps of 10 ns read in about 25", tens, 10},
      {"a nanosecond clock", fine, 1},
      {"as coarse as its reading", repeated({25, 26, 25}, 100), 25},
      {"only interruptions", {0, 700, 0, 300}, 300},
      {"never moved", repeated({0}, 100), 0},
      {"nothing read", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(clock_step_from(c.differences), c.step) << c.what;
}

// Each figure's share holds its own first stage and leaves the first
// stages of the figures after it theirs: a figure of long rounds cannot
// take the time the last figure's first stage needs.
TEST(Blocks, AShareLeavesTheLaterFiguresTheirFirstStages) {
  const std::vector<PlannedFigure> plan = plan_figures(2, false, 15, 0.05);
  const double stages = first_stages(plan, FigureKind::rate);
  // At the shortest budget, each share is its first stage.
  for (std::size_t i = 0; i < plan.size(); i++) {
    double later = 0;
    for (std::size_t j = i; j < plan.size(); j++) later += plan[j].first_stage_seconds;
    EXPECT_NEAR(figure_share(plan, i, later), plan[i].first_stage_seconds, 1e-9) << i;
  }
  // Beyond it, the spare time is shared evenly among the figures left.
  const double spare = 24;
  EXPECT_NEAR(figure_share(plan, 0, stages + spare), plan[0].first_stage_seconds + spare / 12,
              1e-9);
  // Short of it, a figure still gets its own first stage.
  EXPECT_NEAR(figure_share(plan, 0, 1), plan[0].first_stage_seconds, 1e-9);
}

TEST(Blocks, RoundsRunInPairedOrderAtOneCount) {
  struct Case {
    int directories;
    TestRow test;
    int threads;          // 0: the single-thread scope
    std::string letters;  // rounds 0, 1 and 2
  } cases[] = {{2, test_rows[1], 0, "abba baab abba"}, {3, test_rows[0], 0, "abccba bcaacb cabbac"},
               {2, test_rows[2], 2, "abba baab abba"}, {2, test_rows[3], 0, "abba baab abba"},
               {2, test_rows[4], 2, "abba baab abba"}, {2, test_rows[5], 0, "abba baab abba"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters + " test " + std::to_string(c.test.id) + " threads " +
                 std::to_string(c.threads));
    Places places(c.directories);
    std::vector<std::int64_t> counts;
    {
      FigureBlocks blocks(places.places(), c.test, c.threads, 0.002, [] { return false; });
      for (int number = 0; number < 3; number++) {
        RoundResult round = blocks.next(number);
        ASSERT_EQ(round.failure, "");
        const std::string expected = c.letters.substr(
            static_cast<std::size_t>(number) * (2 * c.directories + 1), 2 * c.directories);
        ASSERT_EQ(round.blocks.size(), expected.size());
        std::string letters;
        for (std::size_t p = 0; p < round.blocks.size(); p++) {
          const rb::Block& block = round.blocks[p];
          letters += block.directory;
          EXPECT_EQ(block.position, static_cast<int>(p));
          EXPECT_EQ(block.round, number);
          EXPECT_EQ(block.count, round.blocks.front().count) << "one count within a round";
          EXPECT_EQ(block.scope, c.threads == 0 ? results::Scope::single : results::Scope::overall);
          EXPECT_GT(block.seconds, 0);
          EXPECT_EQ(block.round_seconds, round.wall_seconds);
          EXPECT_GE(round.wall_seconds, block.seconds);
          EXPECT_NEAR(block.rate * (c.threads == 0 ? block.seconds : 0),
                      c.threads == 0 ? static_cast<double>(block.count) : 0, 1e-6 * block.rate);
        }
        EXPECT_EQ(letters, expected);
        counts.push_back(round.blocks.front().count);
        // Each round in a subdirectory of its own, the one before removed.
        for (int i = 0; i < c.directories; i++) {
          EXPECT_EQ(compare_test::entries(places.path(i)),
                    std::vector<std::string>{"round-" + std::to_string(number)});
        }
      }
    }
    EXPECT_EQ(counts[1], counts[2]) << "the count is set in round 0 and kept";
    for (int i = 0; i < c.directories; i++)
      EXPECT_TRUE(compare_test::entries(places.path(i)).empty());
  }
}

// A team's bulk blocks: every thread's untimed work (writing anew the file
// a read reads, opening it; removing the copy a write makes) is done
// before any thread's timed calls begin, even when one thread's untimed
// work is slow. The call shim records the calls in order and slows
// thread 1's. In every stretch of untimed calls each thread has its
// share, and in every stretch of timed calls too.
TEST(Blocks, ATeamsUntimedWorkIsDoneBeforeItsTimedCalls) {
  test_support::TempDir temp("team-order");
  const fs::path log = temp.path() / "calls.log";
  fs::create_directory(temp.path() / "work");
  auto result = compare_test::run_compare(
      {(temp.path() / "work").string()},
      {"LD_PRELOAD=" ULVANE_YELB_SHIM, "ULVANE_SHIM_LOG=" + log.string(),
       "ULVANE_SHIM_SLOW=data-x86-64-Linux-1", "ASAN_OPTIONS=verify_asan_link_order=0"},
      temp.path(), {}, TEAM_ORDER_PROBE);
  ASSERT_EQ(result.status, 0) << result.err;
  // Thread n's scratch file has the shim's id 2 + 2n, its copy 3 + 2n.
  struct Call {
    char kind;
    int id;
  };
  std::vector<Call> calls;
  std::istringstream lines(test_support::read_file(log));
  for (Call c{}; lines >> c.kind >> c.id;) {
    if (c.id >= 2 && c.id <= 5) calls.push_back(c);
  }
  ASSERT_FALSE(calls.empty());
  // The bulk read's calls come first, on the scratch files; the bulk
  // write's on the copies.
  auto check = [&](bool copies, auto timed, const char* what) {
    std::vector<std::string> stretches;  // "U01", "T01": the kind and the threads in it
    for (const Call& c : calls) {
      if ((c.id % 2 == 1) != copies) continue;
      const char kind = timed(c.kind) ? 'T' : 'U';
      const char thread = static_cast<char>('0' + (c.id - 2) / 2);
      if (stretches.empty() || stretches.back()[0] != kind)
        stretches.push_back(std::string(1, kind));
      if (stretches.back().find(thread, 1) == std::string::npos) stretches.back() += thread;
    }
    ASSERT_GE(stretches.size(), 6u) << what;
    for (const std::string& stretch : stretches) {
      EXPECT_EQ(stretch.size(), 3u)
          << what << ": a stretch of " << stretch[0] << " calls without every thread's";
    }
  };
  check(
      false, [](char kind) { return kind == 'R'; }, "bulk read");
  check(
      true, [](char kind) { return kind == 'O' || kind == 'W'; }, "bulk write");
}

// A seeded series of rounds for two directories: directory b at ratio
// times a's rate, both under shared level jumps and lognormal noise of
// spread sigma (sigma_after from round after on), each round taking
// round_seconds.
RoundSource seeded_rounds(std::uint32_t seed, double ratio, double sigma, double sigma_after,
                          int after, double round_seconds,
                          results::Test test = results::Test::bytewise_read) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [=](int number) {
    RoundResult result;
    std::normal_distribution<double> noise(0, number < after ? sigma : sigma_after);
    const double level = (number / 7) % 2 == 0 ? 1.0 : 1.4;
    const std::vector<int> order = rb::round_order(2, number);
    for (std::size_t p = 0; p < order.size(); p++) {
      const double rate = 1000 * level * (order[p] == 1 ? ratio : 1) * std::exp(noise(*engine));
      result.blocks.push_back({order[p] == 0 ? "a" : "b", test, results::Scope::single, number,
                               static_cast<int>(p), 50, 50 / rate, rate});
    }
    result.wall_seconds = round_seconds;
    return result;
  };
}

// The number of rounds is fixed from the first stage alone: what later
// rounds measure never ends a figure sooner or later, the precision and
// the share of the time set it, and a share the first stage overruns is
// recorded with how much.
TEST(Blocks, StoppingIsFixedByTheFirstStageAlone) {
  const std::vector<std::string> labels{"a", "b"};
  rb::Settings settings;
  const int first = rb::first_stage_rounds(2);
  auto run = [&](const RoundSource& source, double share, std::vector<rb::Block>& table) {
    return run_figure(source, results::Test::bytewise_read, results::Scope::single, labels,
                      settings, share, {}, table, {});
  };
  // Narrow from the start: the first stage is enough.
  std::vector<rb::Block> narrow;
  FigureRecord quiet = run(seeded_rounds(1, 1.2, 0.01, 0.01, 0, 0.1), 1000, narrow);
  EXPECT_EQ(quiet.planned, first);
  EXPECT_EQ(quiet.rounds, first);
  EXPECT_EQ(narrow.size(), 4u * (first + 1));
  EXPECT_EQ(quiet.overrun, 0);

  // Wide: more rounds, exactly as many as the first stage's variance asks,
  // in whole first stages.
  std::vector<rb::Block> wide, wide_calm_later;
  FigureRecord noisy = run(seeded_rounds(2, 1.2, 0.3, 0.3, 0, 0.125), 1000, wide);
  std::vector<double> ratios =
      rb::round_log_ratios(wide, labels, results::Test::bytewise_read, results::Scope::single, "b");
  ratios.resize(static_cast<std::size_t>(first));
  const int expected =
      rb::planned_rounds(rb::batch_variance(ratios, 2), settings, rb::family_size(2), 20 + 7840, 2);
  EXPECT_GT(expected, 50);
  EXPECT_EQ(noisy.planned, expected);
  EXPECT_EQ(noisy.rounds, expected);
  // The same first stage, then calm rounds: the same number of rounds,
  // although the current width shrinks far below the precision.
  FigureRecord calm =
      run(seeded_rounds(2, 1.2, 0.3, 1e-9, first + 1, 0.125), 1000, wide_calm_later);
  EXPECT_EQ(calm.rounds, noisy.rounds);

  // A share that buys fewer rounds caps them; one the first stage alone
  // overruns leaves the first stage and says by how much.
  std::vector<rb::Block> capped, over;
  FigureRecord short_share = run(seeded_rounds(2, 1.2, 0.3, 0.3, 0, 0.125), 8.125, capped);
  EXPECT_EQ(short_share.rounds, 20 + 40);
  FigureRecord overrun = run(seeded_rounds(2, 1.2, 0.3, 0.3, 0, 0.125), 2.0, over);
  EXPECT_EQ(overrun.rounds, first);
  EXPECT_EQ(overrun.overrun, 21 * 0.125 - 2.0);
}

// The comparison's time, asked before every round: no round is begun once
// it is spent, within the first stage or after it.
TEST(Blocks, NoRoundBeginsOnceTheTimeIsSpent) {
  const std::vector<std::string> labels{"a", "b"};
  for (int rounds_allowed : {7, 33}) {
    std::vector<rb::Block> table;
    int asked = 0;
    FigureRecord record =
        run_figure(seeded_rounds(4, 1.2, 0.3, 0.3, 0, 0.125), results::Test::bytewise_read,
                   results::Scope::single, labels, {}, 1000,
                   [&] { return asked++ <= rounds_allowed ? 1.0 : 0.0; }, table, {});
    EXPECT_TRUE(record.out_of_time);
    EXPECT_EQ(record.rounds, rounds_allowed) << "round 0 and these";
    EXPECT_EQ(table.size(), 4u * (rounds_allowed + 1));
  }
}

// A failed round leaves none of its figure's blocks; an interrupted one
// keeps the complete rounds before it.
TEST(Blocks, AFailedFigureLeavesNoBlocks) {
  const std::vector<std::string> labels{"a", "b"};
  RoundSource good = seeded_rounds(3, 1, 0.1, 0.1, 0, 0.01);
  for (bool fail : {true, false}) {
    std::vector<rb::Block> table(3);
    FigureRecord record = run_figure(
        [&](int number) {
          if (number < 5) return good(number);
          RoundResult stop;
          if (fail) stop.failure = "bytewise-read in b: a read failed or came up short";
          stop.interrupted = !fail;
          return stop;
        },
        results::Test::bytewise_read, results::Scope::single, labels, {}, 100, {}, table, {});
    EXPECT_EQ(record.failure.empty(), !fail);
    EXPECT_EQ(record.interrupted, !fail);
    EXPECT_EQ(table.size(), fail ? 3u : 3u + 5 * 4) << fail;
  }
}

// The time the figures leave once each has had its planned rounds goes
// to the one still short of the precision, in further whole stages that
// its rounds so far fix, each taken up once with its count; the others,
// within it, are left as they are; the passes end when no stage fits,
// using the time to within a stage, and never begin a round past it.
TEST(Blocks, TheTimeLeftGoesToTheFiguresShortOfThePrecision) {
  const std::vector<std::string> labels{"a", "b"};
  rb::Settings settings;
  const int first = rb::first_stage_rounds(2);
  for (const double budget : {30.0, 1000.0}) {
    double spent = 0;
    // Every round, as the real blocks do, takes its time off the clock.
    auto timed = [&spent](RoundSource source) {
      return [&spent, source](int number) {
        RoundResult result = source(number);
        spent += result.wall_seconds;
        return result;
      };
    };
    const std::vector<std::pair<results::Test, RoundSource>> sources{
        {results::Test::files_streams,
         timed(seeded_rounds(5, 1.2, 0.01, 0.01, 0, 0.1, results::Test::files_streams))},
        {results::Test::bytewise_read,
         timed(seeded_rounds(6, 0.9, 0.3, 0.3, 0, 0.1, results::Test::bytewise_read))},
        {results::Test::bulk_write,
         timed(seeded_rounds(7, 1.0, 0.01, 0.01, 0, 0.1, results::Test::bulk_write))},
    };
    std::vector<rb::Block> table;
    std::vector<TakenFigure> taken;
    for (std::size_t i = 0; i < sources.size(); i++) {
      // A share of two stages: the noisy figure wants far more.
      FigureRecord record = run_figure(sources[i].second, sources[i].first, results::Scope::single,
                                       labels, settings, 4.2, {}, table, {});
      ASSERT_TRUE(record.complete());
      taken.push_back({i, record, 50});
    }
    const int quiet_rounds[] = {taken[0].record.rounds, taken[2].record.rounds};
    ASSERT_EQ(taken[1].record.rounds, 2 * first);
    ASSERT_TRUE(wants_more(taken[1].record, table, labels, settings));
    ASSERT_FALSE(wants_more(taken[0].record, table, labels, settings));

    const double until = spent + budget;
    int resumed = 0, settled = 0;
    ExtensionHooks hooks;
    hooks.resume = [&](const TakenFigure& figure) {
      resumed++;
      EXPECT_EQ(figure.count, 50);
      spent += 0.1;  // the warm-up round
      return sources[figure.index].second;
    };
    hooks.settled = [&](const TakenFigure&, bool) { settled++; };
    extend_short_figures(
        taken, labels, settings, [&] { return until - spent; }, table, hooks);

    const FigureRecord& noisy = taken[1].record;
    EXPECT_EQ(taken[0].record.rounds, quiet_rounds[0]);
    EXPECT_EQ(taken[2].record.rounds, quiet_rounds[1]);
    EXPECT_GT(noisy.rounds, 2 * first);
    EXPECT_EQ(noisy.rounds % first, 0) << "whole stages";
    EXPECT_EQ(noisy.extensions, resumed);
    EXPECT_EQ(settled, resumed);
    EXPECT_LE(spent, until + 0.1) << "no round begun past the time";
    if (wants_more(noisy, table, labels, settings)) {
      // Short still: the time left holds no further stage of it.
      EXPECT_LT(until - spent, (first + 1) * 0.1) << budget;
    } else {
      EXPECT_GT(until - spent, 0) << "reached the precision within the time";
    }
    // The rounds added are in the table after the others, numbered on.
    std::vector<double> ratios = rb::round_log_ratios(table, labels, results::Test::bytewise_read,
                                                      results::Scope::single, "b");
    EXPECT_EQ(ratios.size(), static_cast<std::size_t>(noisy.rounds));
  }
}

// A call failing in a further stage drops that stage's rows and keeps the
// figure's rounds before it; a signal keeps the stage's complete rounds.
TEST(Blocks, AFailedFurtherStageLeavesTheRoundsBeforeIt) {
  const std::vector<std::string> labels{"a", "b"};
  rb::Settings settings;
  RoundSource noisy = seeded_rounds(8, 1, 0.3, 0.3, 0, 0.1);
  for (bool fail : {true, false}) {
    std::vector<rb::Block> table;
    FigureRecord record = run_figure(noisy, results::Test::bytewise_read, results::Scope::single,
                                     labels, settings, 4.2, {}, table, {});
    ASSERT_TRUE(record.complete());
    const std::size_t before = table.size();
    const int stop_at = record.rounds + 5;
    extend_figure(
        [&](int number) {
          if (number < stop_at) return noisy(number);
          RoundResult stop;
          if (fail) stop.failure = "bytewise-read in b: a read failed or came up short";
          stop.interrupted = !fail;
          return stop;
        },
        record, record.rounds + 20, {}, table, {});
    EXPECT_EQ(record.failure.empty(), !fail);
    EXPECT_EQ(table.size(), fail ? before : before + 4 * 4) << fail;
    EXPECT_FALSE(record.complete());
  }
}

}  // namespace
