// Paired short blocks: the ratio of each directory to the reference, its
// simultaneous interval (batch-means variance of the first stage, Student t,
// Bonferroni), the two-stage number of rounds and the verdict.
#include "results/model/paired_blocks.hpp"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace results::blocks {

namespace {

// Ln(1 + percent / 100): a percentage on the ratio scale, on the log scale.
double log_scale(double percent) { return std::log1p(percent / 100.0); }

// The fewest n with quantile * sqrt(variance / n) <= half_width, or nullopt
// when it is no int (an endless number of rounds).
std::optional<int> rounds_for_half_width(double quantile, double variance, double half_width) {
  if (!(half_width > 0) || !std::isfinite(variance)) return std::nullopt;
  if (variance <= 0) return 1;
  const double exact = quantile * quantile * variance / (half_width * half_width);
  if (!(exact < static_cast<double>(std::numeric_limits<int>::max()))) return std::nullopt;
  int n = static_cast<int>(std::ceil(exact));
  // ceil of a rounded quotient may land one off either way.
  while (n > 1 && quantile * std::sqrt(variance / (n - 1)) <= half_width) n--;
  while (quantile * std::sqrt(variance / n) > half_width) {
    if (n == std::numeric_limits<int>::max()) return std::nullopt;
    n++;
  }
  return n < 1 ? 1 : n;
}

// Whether the verdict is settled by an interval of `half_width` about
// `mean` with margin `margin` (all on the log scale).
Verdict verdict_of(double mean, double half_width, double margin, bool with_margin) {
  if (mean - half_width > margin) return Verdict::higher;
  if (mean + half_width < -margin) return Verdict::lower;
  if (with_margin && mean - half_width >= -margin && mean + half_width <= margin) {
    return Verdict::equal;
  }
  return Verdict::undecided;
}

}  // namespace

std::vector<int> round_order(int directories, int round) {
  std::vector<int> order;
  if (directories < 1) return order;
  order.reserve(2 * static_cast<std::size_t>(directories));
  const int start = round < 0 ? 0 : round % directories;
  for (int i = 0; i < directories; i++) order.push_back((start + i) % directories);
  for (int i = directories - 1; i >= 0; i--) order.push_back((start + i) % directories);
  return order;
}

int family_size(int directories) {
  return directories < 2 ? 0 : static_cast<int>(all_tests.size()) * 2 * (directories - 1);
}

double first_stage_variance(std::span<const double> round_log_ratios) {
  if (round_log_ratios.size() < static_cast<std::size_t>(first_stage_rounds)) {
    throw std::invalid_argument("the first stage needs " + std::to_string(first_stage_rounds) +
                                " rounds");
  }
  double means[batch_count];
  double grand = 0;
  for (int b = 0; b < batch_count; b++) {
    double sum = 0;
    for (int i = 0; i < batch_length; i++) sum += round_log_ratios[b * batch_length + i];
    means[b] = sum / batch_length;
    grand += means[b];
  }
  grand /= batch_count;
  double squares = 0;
  for (double mean : means) squares += (mean - grand) * (mean - grand);
  // The variance of a batch mean, times the batch's length: one round's.
  return squares / (batch_count - 1) * batch_length;
}

double interval_quantile(double alpha, int family_size) {
  if (!(alpha > 0 && alpha < 1)) throw std::invalid_argument("alpha must lie between 0 and 1");
  const int family = family_size < 1 ? 1 : family_size;
  const boost::math::students_t distribution(batch_count - 1);
  return boost::math::quantile(distribution, 1 - alpha / (2.0 * family));
}

int planned_rounds(double variance, const Settings& settings, int family_size,
                   int affordable_rounds) {
  const int cap = affordable_rounds < first_stage_rounds ? first_stage_rounds : affordable_rounds;
  const std::optional<int> wanted =
      rounds_for_half_width(interval_quantile(settings.alpha, family_size), variance,
                            log_scale(settings.precision_percent));
  if (!wanted || *wanted > cap) return cap;
  return *wanted < first_stage_rounds ? first_stage_rounds : *wanted;
}

Estimate estimate(std::span<const double> round_log_ratios, const Settings& settings,
                  int family_size) {
  Estimate result;
  result.variance = first_stage_variance(round_log_ratios);
  result.rounds = static_cast<int>(round_log_ratios.size());
  double sum = 0;
  for (double value : round_log_ratios) sum += value;
  const double mean = sum / result.rounds;
  const double quantile = interval_quantile(settings.alpha, family_size);
  const double half_width = quantile * std::sqrt(result.variance / result.rounds);
  result.ratio = std::exp(mean);
  result.low = std::exp(mean - half_width);
  result.high = std::exp(mean + half_width);
  result.reached_percent = std::expm1(half_width) * 100.0;
  result.bounded = std::isfinite(result.reached_percent) && std::isfinite(result.ratio) &&
                   result.ratio > 0 && result.low > 0 && std::isfinite(result.high);
  if (!result.bounded) return result;

  const bool with_margin = settings.margin_percent > 0;
  const double margin = with_margin ? log_scale(settings.margin_percent) : 0.0;
  result.verdict = verdict_of(mean, half_width, margin, with_margin);
  if (result.verdict == Verdict::undecided) {
    // At the measured ratio: beyond the margin, the interval must clear it;
    // within a margin, it must fit inside it.
    const double distance = std::abs(mean) > margin ? std::abs(mean) - margin
                            : with_margin           ? margin - std::abs(mean)
                                                    : 0.0;
    const std::optional<int> needed = rounds_for_half_width(quantile, result.variance, distance);
    if (needed && *needed > result.rounds) result.rounds_to_settle = needed;
  }
  return result;
}

std::vector<double> round_log_ratios(std::span<const Block> blocks,
                                     std::span<const std::string> directories, Test test,
                                     Scope scope, const std::string& directory) {
  std::vector<double> ratios;
  if (directories.empty() || directory == directories[0]) return ratios;
  const std::string& reference = directories[0];
  // The figure's blocks by round; a table is written in round order, so
  // the sort seldom has anything to do.
  struct Entry {
    int round;
    bool mine;
    double log_rate;
  };
  std::vector<Entry> entries;
  for (const Block& block : blocks) {
    if (block.test != test || block.scope != scope || block.round < 1) continue;
    if (!(block.rate > 0) || !std::isfinite(block.rate)) continue;
    const bool mine = block.directory == directory;
    if (!mine && block.directory != reference) continue;
    entries.push_back({block.round, mine, std::log(block.rate)});
  }
  auto by_round = [](const Entry& a, const Entry& b) { return a.round < b.round; };
  if (!std::is_sorted(entries.begin(), entries.end(), by_round)) {
    std::stable_sort(entries.begin(), entries.end(), by_round);
  }
  for (std::size_t first = 0; first < entries.size();) {
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    std::size_t next = first;
    for (; next < entries.size() && entries[next].round == entries[first].round; next++) {
      sums[entries[next].mine] += entries[next].log_rate;
      counts[entries[next].mine]++;
    }
    // A round cut short (the comparison stopped within it) has no pair.
    if (counts[0] > 0 && counts[1] > 0) ratios.push_back(sums[1] / counts[1] - sums[0] / counts[0]);
    first = next;
  }
  return ratios;
}

std::vector<FigureEstimate> estimate_all(std::span<const Block> blocks,
                                         std::span<const std::string> directories,
                                         const Settings& settings) {
  std::vector<FigureEstimate> figures;
  const int family = family_size(static_cast<int>(directories.size()));
  if (family == 0) return figures;
  for (Test test : all_tests) {
    for (Scope scope : {Scope::single, Scope::overall}) {
      // The time of a round: every directory's blocks, since a round more
      // for one figure means a round more of all of them.
      double seconds = 0;
      std::map<int, bool> rounds;
      for (const Block& block : blocks) {
        if (block.test != test || block.scope != scope || block.round < 1) continue;
        if (!std::isfinite(block.seconds) || block.seconds < 0) continue;
        seconds += block.seconds;
        rounds[block.round] = true;
      }
      for (std::size_t i = 1; i < directories.size(); i++) {
        const std::vector<double> ratios =
            round_log_ratios(blocks, directories, test, scope, directories[i]);
        if (ratios.size() < static_cast<std::size_t>(first_stage_rounds)) continue;
        FigureEstimate figure{
            test, scope, directories[i], directories[0], estimate(ratios, settings, family), 0};
        if (!rounds.empty())
          figure.seconds_per_round = seconds / static_cast<double>(rounds.size());
        figures.push_back(std::move(figure));
      }
    }
  }
  return figures;
}

}  // namespace results::blocks
