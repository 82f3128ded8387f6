// Paired short blocks: the ratio of each directory to the reference, its
// simultaneous interval (batch means of whole turns over the rounds after
// the first stage and over all of them, Student t, Bonferroni), the number of rounds from the first
// stage alone, the verdict, and the rounds the machine stalled in.
#include "results/model/paired_blocks.hpp"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "results/model/batch_means.hpp"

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

// n rounded up to whole first stages, or nullopt past the largest int.
std::optional<int> whole_stages(int n, int directories) {
  const int step = first_stage_rounds(directories);
  const long long up = (static_cast<long long>(n) + step - 1) / step * step;
  if (up > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(std::max<long long>(up, step));
}

// Whether the verdict is settled by the interval [low, high] with margin
// `margin` (all on the log scale).
Verdict verdict_of(double low, double high, double margin, bool with_margin) {
  if (low > margin) return Verdict::higher;
  if (high < -margin) return Verdict::lower;
  if (with_margin && low >= -margin && high <= margin) return Verdict::equal;
  return Verdict::undecided;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  return values[middle];
}

}  // namespace

std::array<Scope, 2> figure_scopes(bool clients) {
  if (clients) return {Scope::one_client, Scope::all_clients};
  return {Scope::single, Scope::overall};
}

bool of_clients(std::span<const Block> blocks) {
  return std::any_of(blocks.begin(), blocks.end(), [](const Block& b) {
    return b.scope == Scope::one_client || b.scope == Scope::all_clients;
  });
}

int turn_rounds(int directories) { return directories < 1 ? 1 : directories; }

int first_stage_rounds(int directories) { return batch_count * turn_rounds(directories); }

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

std::size_t usable_rounds(std::size_t rounds, int directories) {
  const auto step = static_cast<std::size_t>(batch_count * turn_rounds(directories));
  return rounds / step * step;
}

double batch_variance(std::span<const double> round_log_ratios, int directories) {
  const std::size_t rounds = usable_rounds(round_log_ratios.size(), directories);
  if (rounds == 0) {
    throw std::invalid_argument("the batches need " +
                                std::to_string(first_stage_rounds(directories)) + " rounds");
  }
  const std::size_t length = rounds / batch_count;
  // The variance of a batch mean, times the batch's length: one round's.
  return batch_spread(round_log_ratios, length).variance * static_cast<double>(length);
}

double interval_quantile(double alpha, int family_size) {
  if (!(alpha > 0 && alpha < 1)) throw std::invalid_argument("alpha must lie between 0 and 1");
  const int family = family_size < 1 ? 1 : family_size;
  const boost::math::students_t distribution(batch_count - 1);
  return boost::math::quantile(distribution, 1 - alpha / (2.0 * family));
}

int planned_rounds(double variance, const Settings& settings, int family_size,
                   int affordable_rounds, int directories) {
  const int step = first_stage_rounds(directories);
  const int cap = std::max(step, affordable_rounds / step * step);
  const std::optional<int> wanted =
      rounds_for_half_width(interval_quantile(settings.alpha, family_size), variance,
                            log_scale(settings.precision_percent));
  const std::optional<int> whole = wanted ? whole_stages(*wanted, directories) : std::nullopt;
  if (!whole || *whole > cap) return cap;
  return *whole;
}

Estimate interval_from(double mean, double variance, int rounds, const Settings& settings,
                       int family_size) {
  Estimate result;
  result.rounds = rounds;
  result.variance = variance;
  result.log_ratio = mean;
  result.standard_error = std::sqrt(variance / rounds);
  result.quantile = interval_quantile(settings.alpha, family_size);
  const double half_width = result.quantile * result.standard_error;
  result.ratio = std::exp(mean);
  result.low = std::exp(mean - half_width);
  result.high = std::exp(mean + half_width);
  result.reached_percent = std::expm1(half_width) * 100.0;
  result.bounded = std::isfinite(result.reached_percent) && std::isfinite(result.ratio) &&
                   result.ratio > 0 && result.low > 0 && std::isfinite(result.high);
  if (!result.bounded) return result;
  result.verdict = verdict_between(mean - half_width, mean + half_width, settings);
  return result;
}

Verdict verdict_between(double low_log, double high_log, const Settings& settings) {
  const bool with_margin = settings.margin_percent > 0;
  const double margin = with_margin ? log_scale(settings.margin_percent) : 0.0;
  return verdict_of(low_log, high_log, margin, with_margin);
}

Estimate estimate(std::span<const double> round_log_ratios, const Settings& settings,
                  int family_size, int directories) {
  Estimate result;
  const std::size_t rounds = usable_rounds(round_log_ratios.size(), directories);
  const std::span<const double> used = round_log_ratios.first(rounds);
  // With rounds after the first stage, the larger of their variance and
  // that of all the rounds. The later rounds' alone give an interval that
  // holds its level exactly: given their number, which the first stage
  // alone chose, they are fresh rounds. A larger variance only widens it,
  // and all the rounds' counts a stall wherever it fell: one in the first
  // stage, which made the rounds many and moves their mean, as well as one
  // after it. (All the rounds' alone would reuse the first stage, which
  // chose their number, and come out narrow when that number lands just
  // above the first stage.) With no round after the first stage, the
  // first stage's own: the plain two-stage interval.
  const auto first = static_cast<std::size_t>(first_stage_rounds(directories));
  result.variance = batch_variance(used, directories);
  if (rounds > first) {
    result.variance = std::max(result.variance, batch_variance(used.subspan(first), directories));
  }
  double sum = 0;
  for (double value : used) sum += value;
  const double mean = sum / static_cast<double>(rounds);
  const double variance = result.variance;
  result = interval_from(mean, variance, static_cast<int>(rounds), settings, family_size);
  if (!result.bounded) return result;

  if (result.reached_percent > settings.precision_percent) {
    const std::optional<int> needed = rounds_for_half_width(result.quantile, result.variance,
                                                            log_scale(settings.precision_percent));
    const std::optional<int> whole = needed ? whole_stages(*needed, directories) : std::nullopt;
    if (whole && *whole > result.rounds) result.rounds_to_precision = whole;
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
  const int d = static_cast<int>(directories.size());
  const int family = family_size(d);
  if (family == 0) return figures;
  for (Test test : all_tests) {
    for (Scope scope : figure_scopes(of_clients(blocks))) {
      // The time of a round: its wall time where the table has it, else
      // its blocks' timed seconds; a round more for one figure means a
      // round more of all of them.
      std::map<int, double> round_seconds;
      for (const Block& block : blocks) {
        if (block.test != test || block.scope != scope || block.round < 1) continue;
        if (block.round_seconds > 0 && std::isfinite(block.round_seconds)) {
          round_seconds[block.round] = block.round_seconds;
        } else if (std::isfinite(block.seconds) && block.seconds >= 0) {
          round_seconds[block.round] += block.seconds;
        }
      }
      double seconds = 0;
      for (const auto& [round, wall] : round_seconds) seconds += wall;
      for (std::size_t i = 1; i < directories.size(); i++) {
        const std::vector<double> ratios =
            round_log_ratios(blocks, directories, test, scope, directories[i]);
        if (usable_rounds(ratios.size(), d) == 0) continue;
        FigureEstimate figure{
            test, scope, directories[i], directories[0], estimate(ratios, settings, family, d), 0};
        if (!round_seconds.empty())
          figure.seconds_per_round = seconds / static_cast<double>(round_seconds.size());
        figures.push_back(std::move(figure));
      }
    }
  }
  return figures;
}

int plan_rounds(std::span<const Block> blocks, Test test, Scope scope,
                std::span<const std::string> directories, const Settings& settings,
                int affordable_rounds) {
  const int d = static_cast<int>(directories.size());
  const int family = family_size(d);
  const int first = first_stage_rounds(d);
  int planned = first;
  for (std::size_t i = 1; i < directories.size(); i++) {
    std::vector<double> ratios = round_log_ratios(blocks, directories, test, scope, directories[i]);
    if (ratios.size() < static_cast<std::size_t>(first)) continue;
    ratios.resize(static_cast<std::size_t>(first));
    planned = std::max(
        planned, planned_rounds(batch_variance(ratios, d), settings, family, affordable_rounds, d));
  }
  return planned;
}

int extended_rounds(std::span<const Block> blocks, Test test, Scope scope,
                    std::span<const std::string> directories, const Settings& settings, int rounds,
                    int affordable_rounds) {
  const int d = static_cast<int>(directories.size());
  const int family = family_size(d);
  const int step = first_stage_rounds(d);
  if (family == 0 || rounds < step) return rounds;
  const int cap = std::max(rounds, affordable_rounds / step * step);
  int wanted = rounds;
  for (std::size_t i = 1; i < directories.size(); i++) {
    std::vector<double> ratios = round_log_ratios(blocks, directories, test, scope, directories[i]);
    if (ratios.size() < static_cast<std::size_t>(rounds)) return rounds;
    ratios.resize(static_cast<std::size_t>(rounds));
    const Estimate e = estimate(ratios, settings, family, d);
    if (!e.bounded) continue;
    // An endless number of rounds (a variance no count of rounds brings
    // within the precision) takes all that is affordable.
    if (e.reached_percent > settings.precision_percent)
      wanted = std::max(wanted, e.rounds_to_precision.value_or(cap));
  }
  return std::min(wanted, cap);
}

namespace {

// Stalled rounds per directory, for the blocks that pass the filter.
template <typename Keep>
std::vector<int> stalls_where(std::span<const Block> blocks,
                              std::span<const std::string> directories, Keep keep) {
  // Each figure's and directory's median block, then the rounds whose
  // blocks there took more than stall_factor times it.
  std::map<std::tuple<Test, Scope, std::size_t>, std::vector<double>> seconds;
  auto index_of = [&](const std::string& label) {
    std::size_t i = 0;
    while (i < directories.size() && directories[i] != label) i++;
    return i;
  };
  for (const Block& block : blocks) {
    if (block.round < 1 || !keep(block) || !std::isfinite(block.seconds)) continue;
    const std::size_t i = index_of(block.directory);
    if (i < directories.size()) seconds[{block.test, block.scope, i}].push_back(block.seconds);
  }
  std::map<std::tuple<Test, Scope, std::size_t>, double> typical;
  for (auto& [key, values] : seconds) typical[key] = median(std::move(values));
  std::set<std::tuple<Test, Scope, std::size_t, int>> stalled;
  for (const Block& block : blocks) {
    if (block.round < 1 || !keep(block) || !std::isfinite(block.seconds)) continue;
    const std::size_t i = index_of(block.directory);
    if (i == directories.size()) continue;
    if (block.seconds > stall_factor * typical[{block.test, block.scope, i}]) {
      stalled.insert({block.test, block.scope, i, block.round});
    }
  }
  std::vector<int> counts(directories.size(), 0);
  for (const auto& entry : stalled) counts[std::get<2>(entry)]++;
  return counts;
}

}  // namespace

std::vector<int> count_stalls(std::span<const Block> blocks,
                              std::span<const std::string> directories) {
  return stalls_where(blocks, directories, [](const Block&) { return true; });
}

std::vector<int> count_stalls(std::span<const Block> blocks,
                              std::span<const std::string> directories, Test test, Scope scope) {
  return stalls_where(blocks, directories, [&](const Block& block) {
    return block.test == test && block.scope == scope;
  });
}

}  // namespace results::blocks
