// Latency distributions and the ratios of their percentiles, from rows of
// non-empty buckets.
#include "results/model/latency.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "results/model/batch_means.hpp"

namespace results::latency {

namespace rb = results::blocks;

// Gives indexes into calls, in table order. Bulk calls are left out because they have no histogram
// rows; bulk_distributions makes theirs from whole blocks.
std::vector<int> calls_of(Test test) {
  std::vector<int> found;
  for (int c = 0; c < call_count; c++) {
    if (calls[c].test == test && calls[c].kind == CallKind::timed) found.push_back(c);
  }
  return found;
}

std::optional<int> call_named(Test test, std::string_view name) {
  for (int c = 0; c < call_count; c++) {
    if (calls[c].test == test && calls[c].name == name && calls[c].kind == CallKind::timed)
      return c;
  }
  return std::nullopt;
}

void append_rows(const Histogram& histogram, const std::string& directory, Test test, Scope scope,
                 int call, int batch, int rounds, std::vector<Row>& rows) {
  // An empty bucket writes no row, so a reader must take an absent bucket as zero calls.
  for (int b = 0; b < bucket_count; b++) {
    const Cell& cell = histogram.cells[static_cast<std::size_t>(b)];
    if (cell.count != 0) rows.push_back({directory, test, scope, call, batch, rounds, b, cell});
  }
}

// The map adds up rows that share a bucket, whatever batch they come from, and hands the buckets
// over ascending and each once, which Merged requires.
Merged merge(std::span<const Row* const> rows) {
  std::map<int, Cell> by_bucket;
  Cell total;
  for (const Row* row : rows) {
    by_bucket[row->bucket] += row->cell;
    total += row->cell;
  }
  Merged merged;
  merged.buckets.assign(by_bucket.begin(), by_bucket.end());
  merged.count = total.count;
  merged.sum_ns = total.sum_ns;
  return merged;
}

namespace {

// The calls beyond the p-quantile's rank.
std::uint64_t calls_beyond(std::uint64_t count, double p) {
  const std::uint64_t rank = percentile_rank(count, p);
  // With no calls the rank is still 1, and the unsigned difference would wrap. For 1000 calls at p
  // = 0.99 the rank is 990, which leaves 10 beyond.
  return count > rank ? count - rank : 0;
}

using Key = std::tuple<Test, Scope, int, std::string>;

// Merges all the rows given, so the caller must pass only rows that match the key. Percentiles
// with too few calls behind them stay empty in the table and are left out of the curve.
CallDistribution distribution_of(const Key& key, std::span<const Row* const> rows) {
  const Merged merged = merge(rows);
  CallDistribution d;
  d.test = std::get<0>(key);
  d.scope = std::get<1>(key);
  d.call = std::get<2>(key);
  d.directory = std::get<3>(key);
  d.count = merged.count;
  // Leaves before the mean would divide by zero and before back() would read an empty vector.
  if (merged.count == 0) return d;
  d.mean_ns = static_cast<double>(merged.sum_ns) / static_cast<double>(merged.count);
  for (std::size_t i = 0; i < std::size(table_percentiles); i++)
    d.percentiles[i] = percentile(merged, table_percentiles[i]);
  for (double p : curve_percentiles) {
    if (const std::optional<double> value = percentile(merged, p)) d.curve.emplace_back(p, *value);
  }
  // The buckets ascend, so the last one holds the longest calls. max_ns is the mean of the calls
  // in it, not the single longest time, which a histogram does not keep.
  const auto& [top, cell] = merged.buckets.back();
  d.max_ns = mean_ns(cell);
  if (top == overflow_bucket) d.past_last_bucket = cell.count;
  return d;
}

// The rows of one figure, call and directory by batch.
std::vector<std::vector<const Row*>> by_batch(std::span<const Row* const> rows) {
  std::vector<std::vector<const Row*>> batches(rb::batch_count);
  for (const Row* row : rows) {
    // A batch number outside the range is dropped here, since it would index past the vector.
    if (row->batch >= 0 && row->batch < rb::batch_count)
      batches[static_cast<std::size_t>(row->batch)].push_back(row);
  }
  return batches;
}

// The batches' log ratios of the p-quantile, when every batch of both
// directories has enough calls for it; zero is set when a batch's
// percentile is 0 ns, which has no ratio.
std::optional<std::vector<double>> batch_log_ratios(std::span<const Row* const> reference,
                                                    std::span<const Row* const> other, double p,
                                                    bool& zero) {
  const auto ref_batches = by_batch(reference);
  const auto other_batches = by_batch(other);
  std::vector<double> values;
  for (int b = 0; b < rb::batch_count; b++) {
    const Merged r = merge(ref_batches[static_cast<std::size_t>(b)]);
    const Merged o = merge(other_batches[static_cast<std::size_t>(b)]);
    // Above the median, each batch needs min_tail_calls calls past the rank on both sides, because
    // so few calls decide a tail percentile. The median needs only what percentile itself asks
    // for, 20 calls.
    if (p > 0.5 &&
        (calls_beyond(r.count, p) < min_tail_calls || calls_beyond(o.count, p) < min_tail_calls)) {
      return std::nullopt;
    }
    const std::optional<double> rp = percentile(r, p);
    const std::optional<double> op = percentile(o, p);
    if (!rp || !op) return std::nullopt;
    // The logarithm below needs both values above 0. The flag lets latency_table report this case
    // apart from a mere lack of calls, which also returns nothing.
    if (!(*rp > 0) || !(*op > 0)) {
      zero = true;
      return std::nullopt;
    }
    // A log ratio treats slower and faster alike: 200 ns against 100 ns gives about 0.693, and the
    // reverse gives -0.693.
    values.push_back(std::log(*op) - std::log(*rp));
  }
  return values;
}

}  // namespace

// A bulk call has one time per block instead of a histogram, so its percentiles are read straight
// from the sorted block times, under the same rank and minimum-count rules as percentile.
std::vector<CallDistribution> bulk_distributions(std::span<const rb::Block> blocks,
                                                 std::span<const std::string> directories) {
  std::vector<CallDistribution> found;
  for (int c = 0; c < call_count; c++) {
    if (calls[c].kind != CallKind::bulk) continue;
    for (Scope scope : rb::figure_scopes(rb::of_clients(blocks))) {
      for (const std::string& directory : directories) {
        std::vector<double> ns;
        for (const rb::Block& block : blocks) {
          // Only rounds from 1 on with a finite, positive time count; a block that fails this
          // lowers the count and may cost the distribution a percentile.
          if (block.test == calls[c].test && block.scope == scope && block.round > 0 &&
              block.directory == directory && std::isfinite(block.seconds) && block.seconds > 0)
            ns.push_back(block.seconds * 1e9);
        }
        if (ns.empty()) continue;
        std::sort(ns.begin(), ns.end());
        CallDistribution d;
        d.test = calls[c].test;
        d.scope = scope;
        d.call = c;
        d.directory = directory;
        d.count = ns.size();
        double sum = 0;
        for (double v : ns) sum += v;
        d.mean_ns = sum / static_cast<double>(ns.size());
        for (std::size_t i = 0; i < std::size(table_percentiles); i++) {
          const double p = table_percentiles[i];
          if (d.count < min_calls_for(p)) continue;
          // Ranks start at 1 and indexes at 0. With 20 blocks the median has rank 10 and is ns[9];
          // the minimum-count check above keeps the index inside the vector.
          d.percentiles[i] = ns[percentile_rank(d.count, p) - 1];
        }
        for (double p : curve_percentiles) {
          if (d.count >= min_calls_for(p))
            d.curve.emplace_back(p, ns[percentile_rank(d.count, p) - 1]);
        }
        // Here the longest time is exact, unlike in distribution_of, since every value was kept.
        d.max_ns = ns.back();
        found.push_back(std::move(d));
      }
    }
  }
  return found;
}

// Bounds the ratio other / reference by what buckets and clock can tell apart. With a step of 1
// ns, reference bucket 100 covers 99 to 102 and other bucket 120 covers 119 to 122, so the ratio
// lies between 119 / 102 = 1.167 and 122 / 99 = 1.232.
Resolution resolution_of(int reference_bucket, int other_bucket, std::uint64_t clock_step_ns) {
  const double step = static_cast<double>(clock_step_ns);
  const double inf = std::numeric_limits<double>::infinity();
  const auto low_edge = [&](int bucket) {
    // The subtraction is done in doubles and stopped at 0, because an unsigned one would wrap for
    // a bucket below the clock step.
    return std::max(0.0, static_cast<double>(bucket_low(bucket)) - step);
  };
  // The last bucket has no high edge (bucket_high gives 0).
  const auto high_edge = [&](int bucket) {
    const std::uint64_t high = bucket_high(bucket);
    return high == 0 ? inf : static_cast<double>(high) + step;
  };
  Resolution resolution;
  const double reference_low = low_edge(reference_bucket);
  const double reference_high = high_edge(reference_bucket);
  const double other_low = low_edge(other_bucket);
  const double other_high = high_edge(other_bucket);
  // The lowest ratio pairs the other's low edge with the reference's high edge, and the highest
  // the reverse. An unbounded reference gives 0 here, and a reference that may be 0 gives infinity
  // below; hold_resolution takes either as undecided.
  resolution.low = std::isfinite(reference_high) ? other_low / reference_high : 0.0;
  resolution.high = reference_low > 0 ? other_high / reference_low : inf;
  return resolution;
}

// Needs two passes, since a share can only be taken once the cycle's total is known. Calls with
// means of 100 and 300 ns in one test, scope and directory get the shares 0.25 and 0.75.
void set_cycle_shares(std::span<CallDistribution> distributions) {
  std::map<std::tuple<Test, Scope, std::string>, double> cycle;
  for (const CallDistribution& d : distributions)
    if (std::isfinite(d.mean_ns)) cycle[{d.test, d.scope, d.directory}] += d.mean_ns;
  for (CallDistribution& d : distributions) {
    const double total = cycle[{d.test, d.scope, d.directory}];
    // A mean that is not finite was left out of the total, so it gets NaN and does not spoil the
    // shares of the other calls.
    d.cycle_share = total > 0 && std::isfinite(d.mean_ns)
                        ? d.mean_ns / total
                        : std::numeric_limits<double>::quiet_NaN();
  }
}

std::string_view call_name(const CallDistribution& distribution) {
  return calls[static_cast<std::size_t>(distribution.call)].name;
}

bool is_timed(const CallDistribution& distribution) {
  return calls[static_cast<std::size_t>(distribution.call)].kind == CallKind::timed;
}

namespace {

// One figure's batches in one directory: each batch's rounds (0 when its
// rows disagree, -1 when it has none) and the calls it has, one bit each.
struct DirectoryBatches {
  // Filled with -1 by the constructor, as zero-initialized entries would read as batches whose
  // rows disagree.
  std::array<int, rb::batch_count> rounds;
  std::array<std::uint32_t, rb::batch_count> calls{};
  DirectoryBatches() { rounds.fill(-1); }
};
static_assert(call_count <= 32, "a call's bit in DirectoryBatches::calls");

// The first fault of a figure's batches, as FigureBatches tells it.
void find_fault(const std::vector<DirectoryBatches>& each, std::uint32_t figure_calls,
                int directories, FigureBatches& batches) {
  // Clears usable along with naming the fault, and that is what makes latency_table skip the
  // figure's ratios. Each caller returns at once, so the first fault found is the one kept.
  auto fault = [&](BatchFault kind, int batch, int directory, int call) {
    batches.fault = kind;
    batches.batch = batch;
    batches.directory = directory;
    batches.call = call;
    batches.usable = 0;
  };
  for (int b = 0; b < rb::batch_count; b++) {
    const auto at = static_cast<std::size_t>(b);
    if (batches.rounds[at] == -1) continue;  // no directory has it: told as uneven
    for (std::size_t i = 0; i < each.size(); i++) {
      const std::uint32_t has = each[i].calls[at];
      if (has != figure_calls) {
        const std::uint32_t lacking = figure_calls & ~has;
        // Names the lowest call that is lacking: with figure_calls 0110 and has 0010 in binary,
        // lacking is 0100 and the call is 2. A directory without the batch at all gets -1, since
        // no one call is to blame.
        const int call = has == 0 ? -1 : std::countr_zero(lacking);
        return fault(BatchFault::missing, b, static_cast<int>(i), call);
      }
      if (each[i].rounds[at] == 0)
        return fault(BatchFault::mixed_rounds, b, static_cast<int>(i), -1);
    }
    // Batches mixed within one directory have returned above, so a 0 here means that each
    // directory agrees with itself but not with the others.
    if (batches.rounds[at] == 0) return fault(BatchFault::directories_differ, b, -1, -1);
  }
  const std::array<int, rb::batch_count>& rounds = batches.rounds;
  // Testing rounds[0] > 0 also rejects a figure whose batches are all absent, since equal entries
  // of -1 would pass all_of.
  const bool even = rounds[0] > 0 && std::all_of(rounds.begin(), rounds.end(),
                                                 [&](int r) { return r == rounds[0]; });
  if (!even) return fault(BatchFault::uneven, -1, -1, -1);
  batches.usable = rounds[0] * rb::batch_count;
  // Must come after usable is set, and fault sets it back to 0 when the rounds fall short of a
  // first stage.
  if (batches.usable < rb::first_stage_rounds(directories))
    return fault(BatchFault::too_few_rounds, -1, -1, -1);
}

}  // namespace

// Works in three steps: the rows are folded into rounds and call bits per directory and batch, the
// directories are folded into one value per batch, and find_fault then judges whether the figure's
// batches can be compared.
std::map<std::pair<Test, Scope>, FigureBatches> figure_batches(
    std::span<const Row> rows, std::span<const std::string> directories) {
  using Figure = std::pair<Test, Scope>;
  std::map<Figure, std::vector<DirectoryBatches>> by_figure;
  std::map<Figure, std::uint32_t> figure_calls;
  for (const Row& row : rows) {
    const auto directory = std::find(directories.begin(), directories.end(), row.directory);
    // Skipping these rows keeps every index and the shift by row.call below in range; a row of a
    // directory that is not listed counts for nothing.
    if (directory == directories.end() || row.batch < 0 || row.batch >= rb::batch_count ||
        row.call < 0 || row.call >= call_count)
      continue;
    auto [entry, fresh] = by_figure.try_emplace({row.test, row.scope});
    if (fresh) entry->second.resize(directories.size());
    DirectoryBatches& mine =
        entry->second[static_cast<std::size_t>(directory - directories.begin())];
    const auto at = static_cast<std::size_t>(row.batch);
    // A batch's rows all carry its rounds; 0 marks a batch whose rows
    // disagree.
    int& rounds = mine.rounds[at];
    // Rows with 5, 5 and 6 rounds leave 5, 5 and then 0. A later 5 does not match the 0, so a
    // disagreement stays marked.
    rounds = rounds == -1 || rounds == row.rounds ? row.rounds : 0;
    const std::uint32_t bit = std::uint32_t{1} << row.call;
    mine.calls[at] |= bit;
    // The union over all directories and batches is what find_fault expects of each. A call that
    // no directory has is therefore not reported as missing.
    figure_calls[{row.test, row.scope}] |= bit;
  }
  std::map<Figure, FigureBatches> figures;
  for (const auto& [figure, each] : by_figure) {
    FigureBatches& batches = figures[figure];
    for (int b = 0; b < rb::batch_count; b++) {
      const auto at = static_cast<std::size_t>(b);
      int& rounds = batches.rounds[at];
      rounds = -1;
      for (const DirectoryBatches& directory : each) {
        const int r = directory.rounds[at];
        // The same folding as for rows, now across directories: absent ones are passed over, and
        // two different lengths leave 0, which the totals below do not count.
        if (r != -1) rounds = rounds == -1 || rounds == r ? r : 0;
      }
      if (rounds > 0) {
        batches.total += rounds;
        batches.present++;
      }
    }
    find_fault(each, figure_calls[figure], static_cast<int>(directories.size()), batches);
  }
  return figures;
}

LatencyTable latency_table(std::span<const Row> rows, std::span<const std::string> directories,
                           const rb::Settings& settings, std::uint64_t clock_step_ns) {
  return latency_table(rows, directories, settings, clock_step_ns,
                       figure_batches(rows, directories));
}

namespace {

// Widens the ratio's interval to hold its resolution, and takes the
// verdict of the wider interval, when the batches gave a narrower one.
void hold_resolution(RatioEstimate& ratio, const rb::Settings& settings) {
  rb::Estimate& e = ratio.estimate;
  if (!e.bounded) return;  // past the range of numbers already: undecided
  const double low = std::min(e.low, ratio.resolution.low);
  const double high = std::max(e.high, ratio.resolution.high);
  // A resolution that lies inside the batches' interval changes nothing, so the estimate keeps its
  // verdict and precision.
  if (!(low < e.low || high > e.high)) return;
  ratio.at_resolution = true;
  e.low = low;
  e.high = high;
  // Half the interval's width on the log scale, as a percentage: from 1 to 1.21 gives sqrt(1.21) -
  // 1, or 10 %.
  e.reached_percent = std::expm1((std::log(high) - std::log(low)) / 2) * 100.0;
  // The resolution comes from the buckets and the clock step alone, so a number of further rounds
  // would no longer describe this interval.
  e.rounds_to_precision.reset();
  // The verdict takes logarithms of both ends, so a low end of 0 or an infinite high end has to be
  // undecided.
  e.bounded = std::isfinite(e.ratio) && e.ratio > 0 && low > 0 && std::isfinite(high);
  e.verdict = e.bounded ? rb::verdict_between(std::log(low), std::log(high), settings)
                        : rb::Verdict::undecided;
}

}  // namespace

// Collects distributions and the batches' log ratios first and makes the intervals last, because
// every interval depends on how many ratios there are in the family. The batches passed in must
// come from the same rows and directories, or usable would not fit the values.
LatencyTable latency_table(std::span<const Row> rows, std::span<const std::string> directories,
                           const rb::Settings& settings, std::uint64_t clock_step_ns,
                           const std::map<std::pair<Test, Scope>, FigureBatches>& batches) {
  LatencyTable table;
  std::map<Key, std::vector<const Row*>> groups;
  for (const Row& row : rows)
    groups[{row.test, row.scope, row.call, row.directory}].push_back(&row);
  const int d = static_cast<int>(directories.size());
  struct Pending {
    Test test;
    Scope scope;
    int call;
    std::string directory;
    std::size_t group;
    double p;
    std::vector<double> values;
    int usable;
    Resolution resolution;
  };
  std::vector<Pending> pending;
  const bool clients = std::any_of(rows.begin(), rows.end(), [](const Row& row) {
    return row.scope == Scope::one_client || row.scope == Scope::all_clients;
  });
  for (Test test : latency_tests) {
    for (Scope scope : rb::figure_scopes(clients)) {
      // The ratios need every batch in every directory, of one length, a
      // first stage at least.
      const auto found = batches.find({test, scope});
      const int usable = found == batches.end() ? 0 : found->second.usable;
      for (int call : calls_of(test)) {
        for (const std::string& directory : directories) {
          const auto found = groups.find({test, scope, call, directory});
          if (found == groups.end()) continue;
          table.distributions.push_back(distribution_of(found->first, found->second));
        }
        // Distributions are already stored at this point, so a figure with one directory or faulty
        // batches still shows its percentiles and only goes without ratios.
        if (d < 2 || usable == 0) continue;
        // The first directory is the reference for all the others, so the order of directories
        // decides which way a ratio points.
        const auto reference = groups.find({test, scope, call, directories[0]});
        if (reference == groups.end()) continue;
        for (std::size_t i = 1; i < directories.size(); i++) {
          const auto other = groups.find({test, scope, call, directories[i]});
          if (other == groups.end()) continue;
          // The percentiles' resolution is that of all the batches.
          const Merged reference_all = merge(reference->second);
          const Merged other_all = merge(other->second);
          for (double p : {0.5, 0.99}) {
            bool zero = false;
            auto values = batch_log_ratios(reference->second, other->second, p, zero);
            // Recorded before the check on values, as a zero percentile also leaves values empty.
            if (zero) table.zero_percentiles.push_back({test, scope, call, directories[i], p});
            if (!values) continue;
            const std::optional<int> reference_bucket = percentile_bucket(reference_all, p);
            const std::optional<int> other_bucket = percentile_bucket(other_all, p);
            if (!reference_bucket || !other_bucket) continue;
            pending.push_back({test, scope, call, directories[i], i, p, std::move(*values), usable,
                               resolution_of(*reference_bucket, *other_bucket, clock_step_ns)});
          }
        }
      }
    }
  }
  // Batches that all gave the same value (both directories' percentile
  // in the same cell every time) have no spread to make an interval
  // from: their interval is the resolution's alone, and they are not in
  // the family.
  auto identical = [](const Pending& entry) {
    return std::all_of(entry.values.begin(), entry.values.end(),
                       [&](double v) { return v == entry.values.front(); });
  };
  // Has to be counted before the loop below: with 8 pending ratios of which 2 are identical, all 8
  // intervals are made with a family of 6.
  table.family = static_cast<int>(std::count_if(pending.begin(), pending.end(),
                                                [&](const Pending& e) { return !identical(e); }));
  for (Pending& entry : pending) {
    const rb::BatchSpread spread = rb::batch_spread(entry.values);
    // As the rate figures' estimates: the variance of one round's value,
    // a batch's variance times its length.
    const double length =
        static_cast<double>(entry.usable) / static_cast<double>(entry.values.size());
    RatioEstimate ratio{
        .test = entry.test,
        .scope = entry.scope,
        .call = entry.call,
        .directory = entry.directory,
        .group = entry.group,
        .p = entry.p,
        .estimate = rb::interval_from(spread.mean, spread.variance * length, entry.usable, settings,
                                      table.family),
        .batches = static_cast<int>(entry.values.size()),
        .identical = identical(entry),
        .resolution = entry.resolution,
    };
    // Comes after the estimate is complete, since it compares the batches' interval with the
    // resolution and may replace the verdict.
    hold_resolution(ratio, settings);
    table.ratios.push_back(std::move(ratio));
  }
  return table;
}

std::vector<HostDistribution> host_distributions(std::span<const Row> host_rows) {
  // The key's order puts the hosts of one call and directory next to each other, which the search
  // for the slowest host below relies on.
  std::map<std::tuple<int, std::string, std::string>, std::vector<const Row*>> groups;
  for (const Row& row : host_rows) {
    if (row.host.empty()) continue;
    groups[{row.call, row.directory, row.host}].push_back(&row);
  }
  std::vector<HostDistribution> found;
  for (const auto& [key, rows] : groups) {
    const auto& [call, directory, host] = key;
    // The key holds neither test nor scope, so both are taken from the group's first row.
    const Row& first = *rows.front();
    found.push_back({host, distribution_of({first.test, first.scope, call, directory}, rows)});
  }
  // The slowest host of each call and directory: its p99, else its p50.
  auto tail = [](const CallDistribution& d) {
    // Found by position: table_percentiles must keep the median first and p99 last but one, or
    // these indexes have to change with it.
    const std::size_t p99 = std::size(table_percentiles) - 2, p50 = 0;
    return d.percentiles[p99].value_or(d.percentiles[p50].value_or(0));
  };
  for (std::size_t begin = 0; begin < found.size();) {
    std::size_t end = begin, slowest = begin;
    while (end < found.size() && found[end].distribution.call == found[begin].distribution.call &&
           found[end].distribution.directory == found[begin].distribution.directory) {
      // Strictly greater, so of equal hosts the first by name is marked. A host with neither
      // percentile counts as 0, and a lone host is marked as the slowest as well.
      if (tail(found[end].distribution) > tail(found[slowest].distribution)) slowest = end;
      end++;
    }
    found[slowest].slowest = true;
    begin = end;
  }
  return found;
}

}  // namespace results::latency
