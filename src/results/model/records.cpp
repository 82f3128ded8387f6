// Orders the figures of all runs for the flat writers.
#include "results/model/records.hpp"

#include <algorithm>

namespace results {

std::vector<Record> figure_records(const std::vector<Run>& runs) {
  std::vector<Record> records;
  for (const Run& run : runs) {
    std::size_t first = records.size();
    for (const Figure& figure : run.figures) records.push_back(Record{&run, &figure});
    std::sort(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
              [](const Record& a, const Record& b) { return a.figure->key < b.figure->key; });
  }
  return records;
}

}  // namespace results
