// Builds a run's short label from its stamp, its name and its thread count.
#include "results/model/run_label.hpp"

#include "results/writing/display.hpp"

namespace results {

std::string run_label(const Run& run) {
  std::string label;
  if (run.stamp) {
    label = run.stamp->time;
    if (label.size() > 10 && label[10] == 'T') label[10] = ' ';
    if (!run.stamp->zone.empty()) {
      label += ' ';
      label += printable(run.stamp->zone);
    }
  } else {
    std::string_view source = run.source;
    label = printable(source.substr(source.rfind('/') + 1));
  }
  if (run.threads) {
    label += ", ";
    label += std::to_string(*run.threads);
    label += *run.threads == 1 ? " thread" : " threads";
  }
  return label;
}

}  // namespace results
