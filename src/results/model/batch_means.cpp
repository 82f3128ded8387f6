// Batch means and their variance: sums in the values' order, then the
// squares about the mean.
#include "results/model/batch_means.hpp"

#include "results/model/paired_blocks.hpp"

namespace results::blocks {

BatchSpread batch_spread(std::span<const double> means) {
  double sum = 0;
  for (double mean : means) sum += mean;
  const double n = static_cast<double>(means.size());
  BatchSpread spread;
  spread.mean = sum / n;
  double squares = 0;
  for (double mean : means) squares += (mean - spread.mean) * (mean - spread.mean);
  spread.variance = squares / (n - 1);
  return spread;
}

BatchSpread batch_spread(std::span<const double> values, std::size_t length) {
  double means[batch_count];
  for (std::size_t b = 0; b < batch_count; b++) {
    double sum = 0;
    for (std::size_t i = 0; i < length; i++) sum += values[b * length + i];
    means[b] = sum / static_cast<double>(length);
  }
  return batch_spread(means);
}

}  // namespace results::blocks
