// One timed span of a test and its timing family: the wall clock read
// before and after the work, the seconds between, and the rate of the fixed
// count over them. Every test times its work through this, so no span can
// drift from the others in what it includes.
#pragma once

#include <omp.h>

// Runs work() between two readings of omp_get_wtime() into start and end,
// then sets spent = end - start and result = count / spent.
template <typename Work>
inline void timed_span(double& start, double& end, double& spent, double& result, double count,
                       Work&& work) {
  start = omp_get_wtime();
  work();
  end = omp_get_wtime();
  spent = end - start;
  result = count / spent;
}
