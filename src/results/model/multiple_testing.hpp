// Corrections for testing many figures at once, so that the chance of any
// false "higher" or "lower" among them stays at the chosen level.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace results {

enum class Correction {
  holm,  // Holm-Bonferroni: holds the family-wise error rate at alpha
  none,  // each p on its own
};

// "holm" or "none".
std::string_view correction_name(Correction correction);
std::optional<Correction> parse_correction(std::string_view name);

// Holm's adjusted p-values, in the order given: the i-th smallest p times
// (m - i + 1), made non-decreasing in that order and capped at 1. A figure
// differs at level alpha when its adjusted p is below alpha. NaN stays NaN
// and counts as 1.
std::vector<double> holm_adjusted(std::span<const double> p_values);

// The level the smallest p of a family of m must reach before the
// correction lets anything through: alpha / m under Holm.
double first_threshold(double alpha, std::size_t family_size, Correction correction);

}  // namespace results
