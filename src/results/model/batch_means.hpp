// The spread of batch means: what the paired blocks' rate figures and the
// latency ratios both make their intervals from. One arithmetic, in one
// order, so that both give the same bits from the same values.
#pragma once

#include <cstddef>
#include <span>

namespace results::blocks {

// The mean of the batch means and the variance of one batch mean about
// it (n - 1 degrees of freedom for n batches).
struct BatchSpread {
  double mean = 0;
  double variance = 0;
};

// From the batches' means, at least two of them.
BatchSpread batch_spread(std::span<const double> means);

// From values taken in batch_count consecutive batches of length values
// each (at least batch_count x length of them; the rest are left out).
BatchSpread batch_spread(std::span<const double> values, std::size_t length);

}  // namespace results::blocks
