// The latency cells that travel between processes: packed and added back,
// they give exactly the cells added by hand, and cells from elsewhere that
// name no place, call or bucket of the round are passed over.
#include "mpi/cell_lists.hpp"

#include <gtest/gtest.h>

namespace {

using results::latency::Cell;
using results::latency::Histogram;

RoundHistograms round_of(std::size_t places, std::size_t calls) {
  return RoundHistograms(places, std::vector<Histogram>(calls));
}

TEST(CellLists, AddedCellsAreTheHandSums) {
  RoundHistograms mine = round_of(2, 3), theirs = round_of(2, 3);
  mine[0][1].add(100);
  mine[0][1].add(101);
  mine[1][2].add(5000);
  theirs[0][1].add(100);
  theirs[0][1].add(90000);
  theirs[1][0].add(7);
  // By hand: a bucket both hold adds its counts and sums.
  RoundHistograms expected = mine;
  for (std::size_t p = 0; p < 2; p++)
    for (std::size_t c = 0; c < 3; c++) expected[p][c].merge(theirs[p][c]);

  const std::vector<std::uint64_t> packed = pack_cells(theirs);
  EXPECT_EQ(packed.size(), 3 * cell_fields);  // three non-empty cells, not the whole histograms
  add_cells(mine, packed);
  for (std::size_t p = 0; p < 2; p++)
    for (std::size_t c = 0; c < 3; c++) EXPECT_EQ(mine[p][c].cells, expected[p][c].cells);
  const Cell& both = mine[0][1].cells[results::latency::bucket_of(100)];
  EXPECT_EQ(both.count, 2u);
  EXPECT_EQ(both.sum_ns, 200u);
}

TEST(CellLists, CellsNamingNothingOfTheRoundArePassedOver) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> cells;
  };
  const std::uint64_t buckets = results::latency::bucket_count;
  const Case cases[] = {
      {"a place beyond the round's", {2, 0, 10, 1, 10}},
      {"a call beyond the place's", {0, 3, 10, 1, 10}},
      {"a bucket beyond the scheme's", {0, 0, buckets, 1, 10}},
      {"a cell cut short", {0, 0, 10, 1}},
  };
  for (const Case& c : cases) {
    RoundHistograms round = round_of(2, 3);
    const RoundHistograms before = round;
    add_cells(round, c.cells);
    for (std::size_t p = 0; p < 2; p++)
      for (std::size_t k = 0; k < 3; k++)
        EXPECT_EQ(round[p][k].cells, before[p][k].cells) << c.what;
  }
}

}  // namespace
