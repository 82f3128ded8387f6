// The figures of many runs lined up by key, in n log n of their number.
#pragma once

#include <vector>

#include "results/model/figure.hpp"

namespace results {

struct FigureRow {
  FigureKey key;
  std::vector<const Figure*> per_run;  // in the order of the runs; nullptr where absent
};

// One row per key any run has, sorted by key.
std::vector<FigureRow> figure_rows(const std::vector<const Run*>& runs);

}  // namespace results
