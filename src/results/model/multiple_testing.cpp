// Holm's step-down procedure as adjusted p-values.
#include "results/model/multiple_testing.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace results {

// Adjusts a family of p-values by ranking their indexes, so results land in input order, and
// converts the correction choice to and from its name and into a first threshold.
std::string_view correction_name(Correction correction) {
  return correction == Correction::holm ? "holm" : "none";
}

std::optional<Correction> parse_correction(std::string_view name) {
  if (name == "holm") return Correction::holm;
  if (name == "none") return Correction::none;
  return std::nullopt;
}

std::vector<double> holm_adjusted(std::span<const double> p_values) {
  std::size_t m = p_values.size();
  // NaN compares false with everything, which would break the strict weak ordering the sort needs.
  auto p_of = [&](std::size_t i) { return std::isnan(p_values[i]) ? 1.0 : p_values[i]; };
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return p_of(a) < p_of(b); });
  std::vector<double> adjusted(m);
  double running = 0;
  for (std::size_t rank = 0; rank < m; rank++) {
    std::size_t i = order[rank];
    // For 0.01, 0.04, 0.03 the products by rank are 0.03, 0.06 and 0.04; the running maximum lifts
    // the last to 0.06.
    running = std::max(running, std::min(1.0, static_cast<double>(m - rank) * p_of(i)));
    // A NaN still counts in m, so it enlarges the other factors.
    adjusted[i] = std::isnan(p_values[i]) ? p_values[i] : running;
  }
  return adjusted;
}

double first_threshold(double alpha, std::size_t family_size, Correction correction) {
  // An empty family would otherwise divide by zero.
  if (correction == Correction::none || family_size == 0) return alpha;
  return alpha / static_cast<double>(family_size);
}

}  // namespace results
