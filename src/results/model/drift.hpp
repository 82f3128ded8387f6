// Whether a figure's ratio moved while it was measured: a straight line
// through its batch means (batch_count batches of whole turns, in the
// order they ran), and whether its slope is more than the batches'
// scatter about it explains, at the family's level.
#pragma once

#include <optional>
#include <span>

#include "results/model/paired_blocks.hpp"

namespace results::blocks {

struct Drift {
  double first_ratio = 0;  // the line at the first batch, ratio scale
  double last_ratio = 0;   // and at the last
  double t = 0;            // the slope over its standard error
  double quantile = 0;     // Student t, batch_count - 2 degrees of freedom, Bonferroni
  bool moved = false;      // |t| beyond the quantile
};

// The family-wise level at which a drift is told, whatever --alpha: a
// line that says the difference moved should speak rarely where nothing
// moved (at most once in a hundred comparisons of set-ups alike).
inline constexpr double drift_alpha = 0.01;

// The drift of a figure's round log ratios (round 0 excluded), for a
// comparison of this many directories, Bonferroni over the family's
// figures; nothing with fewer rounds than a first stage, or when the
// batches lie exactly on the line (no scatter to judge the slope by).
std::optional<Drift> drift_of(std::span<const double> round_log_ratios, int directories,
                              int family_size);

}  // namespace results::blocks
