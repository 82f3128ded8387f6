// The first stages' time from their blocks' aimed length.
#include "compare/blocks/budget.hpp"

#include <cmath>

#include "compare/blocks/block_runner.hpp"
#include "results/model/paired_blocks.hpp"

namespace compare::blocks {

// Estimates the first stages' time: a round counts two blocks per directory, so 3 directories at
// 0.05 s take 0.3 s a round. Bulk tests use a fixed allowance instead, and the budget sums the
// tests, rounded up to a second.
double first_stage_estimate(test_id test, int directories, double block_seconds) {
  const double block = is_bulk(test) ? bulk_block_allowance : block_seconds;
  const int rounds = results::blocks::first_stage_rounds(directories) + calibration_rounds;
  return rounds * 2.0 * directories * block;
}

double shortest_budget(int directories, double block_seconds) {
  double seconds = 0;
  for (const FigureTest& test : figure_tests) {
    seconds += 2 * first_stage_estimate(test.id, directories, block_seconds);  // both scopes
  }
  return std::ceil(seconds);
}

}  // namespace compare::blocks
