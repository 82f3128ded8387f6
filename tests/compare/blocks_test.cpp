// The blocks method's engine: real blocks in temporary directories for
// the order and the counts, and a seeded series of rates through the
// figure's round source for the stopping rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "../common/files.hpp"
#include "compare/blocks/block_runner.hpp"
#include "compare/blocks/figure_rounds.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;
namespace rb = results::blocks;
using namespace compare::blocks;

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
TEST(Blocks, RoundsRunInPairedOrderAtOneCount) {
  struct Case {
    int directories;
    test_id test;
    int threads;          // 0: the single-thread scope
    std::string letters;  // rounds 0, 1 and 2
  } cases[] = {{2, test_descriptor_files, 0, "abba baab abba"},
               {3, test_stream_files, 0, "abccba bcaacb cabbac"},
               {2, test_bytewise_write, 2, "abba baab abba"},
               {2, test_bytewise_read, 0, "abba baab abba"},
               {2, test_bulk_write, 0, "abba baab abba"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters + " test " + std::to_string(c.test) + " threads " +
                 std::to_string(c.threads));
    Places places(c.directories);
    std::vector<std::int64_t> counts;
    {
      FigureBlocks blocks(places.places(), c.test, c.threads, 0.002, [] { return false; });
      ASSERT_EQ(blocks.prepare(), "");
      for (int number = 0; number < 3; number++) {
        RoundResult round = blocks.round(number);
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

// A seeded series of rounds for two directories: directory b at ratio
// times a's rate, both under shared level jumps and lognormal noise of
// spread sigma (sigma_after from round after on), each round taking
// round_seconds.
RoundSource seeded_rounds(std::uint32_t seed, double ratio, double sigma, double sigma_after,
                          int after, double round_seconds) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [=](int number) {
    RoundResult result;
    std::normal_distribution<double> noise(0, number < after ? sigma : sigma_after);
    const double level = (number / 7) % 2 == 0 ? 1.0 : 1.4;
    const std::vector<int> order = rb::round_order(2, number);
    for (std::size_t p = 0; p < order.size(); p++) {
      const double rate = 1000 * level * (order[p] == 1 ? ratio : 1) * std::exp(noise(*engine));
      result.blocks.push_back({order[p] == 0 ? "a" : "b", results::Test::bytewise_read,
                               results::Scope::single, number, static_cast<int>(p), 50, 50 / rate,
                               rate});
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
  auto run = [&](const RoundSource& source, double share, std::vector<rb::Block>& table) {
    return run_figure(source, results::Test::bytewise_read, results::Scope::single, labels,
                      settings, share, table, {});
  };
  // Narrow from the start: the first stage is enough.
  std::vector<rb::Block> narrow;
  FigureRecord quiet = run(seeded_rounds(1, 1.2, 0.01, 0.01, 0, 0.1), 1000, narrow);
  EXPECT_EQ(quiet.planned, rb::first_stage_rounds);
  EXPECT_EQ(quiet.rounds, rb::first_stage_rounds);
  EXPECT_EQ(narrow.size(), 4u * (rb::first_stage_rounds + 1));
  EXPECT_EQ(quiet.overrun, 0);

  // Wide: more rounds, exactly as many as the first stage's variance asks,
  // in whole turns of the start (an even number for two directories).
  std::vector<rb::Block> wide, wide_calm_later;
  FigureRecord noisy = run(seeded_rounds(2, 1.2, 0.3, 0.3, 0, 0.125), 1000, wide);
  std::vector<double> ratios =
      rb::round_log_ratios(wide, labels, results::Test::bytewise_read, results::Scope::single, "b");
  ratios.resize(rb::first_stage_rounds);
  const int expected = (rb::planned_rounds(rb::first_stage_variance(ratios), settings,
                                           rb::family_size(2), 30 + 7969) +
                        1) /
                       2 * 2;
  EXPECT_GT(expected, 50);
  EXPECT_EQ(noisy.planned, expected);
  EXPECT_EQ(noisy.rounds, expected);
  // The same first stage, then calm rounds: the same number of rounds,
  // although the current width shrinks far below the precision.
  FigureRecord calm = run(seeded_rounds(2, 1.2, 0.3, 1e-9, rb::first_stage_rounds + 1, 0.125), 1000,
                          wide_calm_later);
  EXPECT_EQ(calm.rounds, noisy.rounds);

  // A share that buys fewer rounds caps them; one the first stage alone
  // overruns leaves the first stage and says by how much.
  std::vector<rb::Block> capped, over;
  FigureRecord short_share = run(seeded_rounds(2, 1.2, 0.3, 0.3, 0, 0.125), 6.375, capped);
  EXPECT_EQ(short_share.rounds, 30 + 20);
  FigureRecord overrun = run(seeded_rounds(2, 1.2, 0.3, 0.3, 0, 0.125), 2.0, over);
  EXPECT_EQ(overrun.rounds, rb::first_stage_rounds);
  EXPECT_EQ(overrun.overrun, 31 * 0.125 - 2.0);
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
        results::Test::bytewise_read, results::Scope::single, labels, {}, 100, table, {});
    EXPECT_EQ(record.failure.empty(), !fail);
    EXPECT_EQ(record.interrupted, !fail);
    EXPECT_EQ(table.size(), fail ? 3u : 3u + 5 * 4) << fail;
  }
}

}  // namespace
