// Sorts every (key, run) pair once instead of searching each run per key,
// which made a table of a large results file take quadratic time.
#include "results/model/figure_rows.hpp"

#include <algorithm>
#include <cstddef>

namespace results {

std::vector<FigureRow> figure_rows(const std::vector<const Run*>& runs) {
  struct Entry {
    const Figure* figure;
    std::size_t run;
  };
  std::vector<Entry> entries;
  for (std::size_t r = 0; r < runs.size(); r++) {
    for (const Figure& figure : runs[r]->figures) entries.push_back({&figure, r});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.figure->key < b.figure->key; });
  std::vector<FigureRow> rows;
  for (const Entry& entry : entries) {
    if (rows.empty() || rows.back().key != entry.figure->key) {
      rows.push_back(FigureRow{entry.figure->key, std::vector<const Figure*>(runs.size())});
    }
    // A run repeats no key (the parser drops repeats); keep the first anyway.
    const Figure*& slot = rows.back().per_run[entry.run];
    if (slot == nullptr) slot = entry.figure;
  }
  return rows;
}

}  // namespace results
