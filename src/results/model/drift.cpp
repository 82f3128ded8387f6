// A least-squares line through a figure's batch means and the t test of
// its slope.
#include "results/model/drift.hpp"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <vector>

namespace results::blocks {

std::optional<Drift> drift_of(std::span<const double> round_log_ratios, int directories,
                              int family_size) {
  const std::size_t rounds = usable_rounds(round_log_ratios.size(), directories);
  if (rounds == 0) return std::nullopt;
  const std::size_t length = rounds / batch_count;
  std::vector<double> means(batch_count, 0.0);
  for (std::size_t b = 0; b < static_cast<std::size_t>(batch_count); b++) {
    for (std::size_t i = 0; i < length; i++) means[b] += round_log_ratios[b * length + i];
    means[b] /= static_cast<double>(length);
  }
  // The line mean + slope * (b - centre) over b = 0 .. batch_count - 1.
  const double n = batch_count;
  const double centre = (n - 1) / 2;
  double mean = 0, sxx = 0, sxy = 0;
  for (double m : means) mean += m;
  mean /= n;
  for (std::size_t b = 0; b < means.size(); b++) {
    const double x = static_cast<double>(b) - centre;
    sxx += x * x;
    sxy += x * (means[b] - mean);
  }
  const double slope = sxy / sxx;
  double residual = 0;
  for (std::size_t b = 0; b < means.size(); b++) {
    const double r = means[b] - mean - slope * (static_cast<double>(b) - centre);
    residual += r * r;
  }
  const double scatter = residual / (n - 2);
  // Batches on the line but for rounding (squares of 1e-17) give no
  // scatter to judge the slope by.
  if (!(scatter > 1e-30) || !std::isfinite(scatter)) return std::nullopt;
  Drift drift;
  drift.t = slope / std::sqrt(scatter / sxx);
  const int family = family_size < 1 ? 1 : family_size;
  const boost::math::students_t distribution(batch_count - 2);
  drift.quantile = boost::math::quantile(distribution, 1 - drift_alpha / (2.0 * family));
  drift.first_ratio = std::exp(mean - slope * centre);
  drift.last_ratio = std::exp(mean + slope * centre);
  drift.moved = std::abs(drift.t) > drift.quantile && std::isfinite(drift.first_ratio) &&
                std::isfinite(drift.last_ratio);
  return drift;
}

}  // namespace results::blocks
