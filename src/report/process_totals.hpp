// The figures of one test's two totals over the processes of the MPI
// program, as its report prints them: plain numbers, whoever computes them.
#pragma once

#include <cstdint>
#include <vector>

struct Totals {
  std::int32_t counted = 0;            // processes in the totals
  double sum = 0;                      // their rates added up
  double window = 0;                   // earliest start to latest end of those processes
  double aggregate = 0;                // counted x the fixed count / window
  double clock_uncertainty = 0;        // the largest of their clock offsets' uncertainties
  std::vector<std::int32_t> left_out;  // ranks whose span could not be timed
};
