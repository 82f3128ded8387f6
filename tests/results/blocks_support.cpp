// Tables of paired blocks with known answers.
#include "blocks_support.hpp"

#include <cmath>

namespace results_test {

// Builds test input whose statistics can be worked out by hand: a series of log ratios, then the
// table of blocks that yields those ratios, plus a helper that compares printed rows regardless of
// padding.
std::vector<double> hand_series(double shift, int directories) {
  std::vector<double> series;
  for (int batch = 0; batch < results::blocks::batch_count; batch++) {
    const std::vector<double> turn =
        directories == 2
            ? (batch % 2 == 0 ? std::vector<double>{0.1, 0.3} : std::vector<double>{0.2, -0.2})
            : (batch % 2 == 0 ? std::vector<double>{0.1, 0.2, 0.3}
                              : std::vector<double>{0.1, -0.2, 0.1});
    for (double value : turn) series.push_back(value + shift);
  }
  return series;
}

std::vector<results::blocks::Block> blocks_table(const std::vector<double>& log_ratios,
                                                 const std::vector<std::string>& directories,
                                                 results::Test test, results::Scope scope,
                                                 int threads) {
  // In single scope the thread count is ignored. With 4 threads in team scope, a rate of 100 gives
  // 4 * 1000 / 100 = 40 seconds.
  const double team = scope == results::Scope::single ? 1 : threads;
  std::vector<results::blocks::Block> rows;
  // Runs one round past the series, since round 0 takes no log ratio: round r uses entry r - 1,
  // and an empty series still yields round 0.
  for (std::size_t round = 0; round <= log_ratios.size(); round++) {
    const std::vector<int> order =
        results::blocks::round_order(static_cast<int>(directories.size()), static_cast<int>(round));
    std::vector<int> seen(directories.size(), 0);
    for (std::size_t position = 0; position < order.size(); position++) {
      const int directory = order[position];
      // Counts visits within this round, so a directory's two rates follow the order of its
      // blocks, wherever round_order puts them.
      const int nth = seen[directory]++;
      double rate;
      if (directory == 0) {
        rate = nth == 0 ? 50 : 200;
      } else if (round == 0) {
        rate = 1e9;
      } else {
        const double level = log_ratios[round - 1] * directory;
        // The two offsets cancel in the mean of the logs. For directory 2 and log ratio 0.1 the
        // logs are ln 100 + 0.25 and ln 100 + 0.15, so their mean is 0.2 above the reference's ln
        // 100.
        rate = 100 * std::exp(level + (nth == 0 ? 0.05 : -0.05));
      }
      rows.push_back({directories[directory], test, scope, static_cast<int>(round),
                      static_cast<int>(position), 1000, team * 1000 / rate, rate});
    }
  }
  return rows;
}

std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A leading or trailing run also shrinks to one space rather than vanishing; tabs and newlines
    // pass unchanged.
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  }
  return out;
}

}  // namespace results_test
