// Latency distributions and the ratios of their percentiles, from rows of
// non-empty buckets.
#include "results/model/latency.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "results/model/batch_means.hpp"

namespace results::latency {

namespace rb = results::blocks;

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
  for (int b = 0; b < bucket_count; b++) {
    const Cell& cell = histogram.cells[static_cast<std::size_t>(b)];
    if (cell.count != 0) rows.push_back({directory, test, scope, call, batch, rounds, b, cell});
  }
}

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
  return count > rank ? count - rank : 0;
}

using Key = std::tuple<Test, Scope, int, std::string>;

CallDistribution distribution_of(const Key& key, std::span<const Row* const> rows) {
  const Merged merged = merge(rows);
  CallDistribution d;
  d.test = std::get<0>(key);
  d.scope = std::get<1>(key);
  d.call = std::get<2>(key);
  d.directory = std::get<3>(key);
  d.count = merged.count;
  if (merged.count == 0) return d;
  d.mean_ns = static_cast<double>(merged.sum_ns) / static_cast<double>(merged.count);
  for (std::size_t i = 0; i < std::size(table_percentiles); i++)
    d.percentiles[i] = percentile(merged, table_percentiles[i]);
  for (double p : curve_percentiles) {
    if (const std::optional<double> value = percentile(merged, p)) d.curve.emplace_back(p, *value);
  }
  const auto& [top, cell] = merged.buckets.back();
  d.max_ns = mean_ns(cell);
  if (top == overflow_bucket) d.past_last_bucket = cell.count;
  return d;
}

// The rows of one figure, call and directory by batch.
std::vector<std::vector<const Row*>> by_batch(std::span<const Row* const> rows) {
  std::vector<std::vector<const Row*>> batches(rb::batch_count);
  for (const Row* row : rows) {
    if (row->batch >= 0 && row->batch < rb::batch_count)
      batches[static_cast<std::size_t>(row->batch)].push_back(row);
  }
  return batches;
}

// The batches' log ratios of the p-quantile, when every batch of both
// directories has enough calls for it.
std::optional<std::vector<double>> batch_log_ratios(std::span<const Row* const> reference,
                                                    std::span<const Row* const> other, double p) {
  const auto ref_batches = by_batch(reference);
  const auto other_batches = by_batch(other);
  std::vector<double> values;
  for (int b = 0; b < rb::batch_count; b++) {
    const Merged r = merge(ref_batches[static_cast<std::size_t>(b)]);
    const Merged o = merge(other_batches[static_cast<std::size_t>(b)]);
    if (p > 0.5 &&
        (calls_beyond(r.count, p) < min_tail_calls || calls_beyond(o.count, p) < min_tail_calls)) {
      return std::nullopt;
    }
    const std::optional<double> rp = percentile(r, p);
    const std::optional<double> op = percentile(o, p);
    if (!rp || !op || !(*rp > 0) || !(*op > 0)) return std::nullopt;
    values.push_back(std::log(*op) - std::log(*rp));
  }
  return values;
}

}  // namespace

std::vector<CallDistribution> bulk_distributions(std::span<const rb::Block> blocks,
                                                 std::span<const std::string> directories) {
  std::vector<CallDistribution> found;
  for (int c = 0; c < call_count; c++) {
    if (calls[c].kind != CallKind::bulk) continue;
    for (Scope scope : {Scope::single, Scope::overall}) {
      for (const std::string& directory : directories) {
        std::vector<double> ns;
        for (const rb::Block& block : blocks) {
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
          d.percentiles[i] = ns[percentile_rank(d.count, p) - 1];
        }
        for (double p : curve_percentiles) {
          if (d.count >= min_calls_for(p))
            d.curve.emplace_back(p, ns[percentile_rank(d.count, p) - 1]);
        }
        d.max_ns = ns.back();
        found.push_back(std::move(d));
      }
    }
  }
  return found;
}

std::string_view call_name(const CallDistribution& distribution) {
  return calls[static_cast<std::size_t>(distribution.call)].name;
}

bool is_timed(const CallDistribution& distribution) {
  return calls[static_cast<std::size_t>(distribution.call)].kind == CallKind::timed;
}

std::map<std::pair<Test, Scope>, FigureBatches> figure_batches(std::span<const Row> rows) {
  std::map<std::pair<Test, Scope>, FigureBatches> figures;
  for (const Row& row : rows) {
    auto [entry, fresh] = figures.try_emplace({row.test, row.scope});
    if (fresh) entry->second.rounds.fill(-1);
    if (row.batch < 0 || row.batch >= rb::batch_count) continue;
    // A batch's rows all carry its rounds; 0 marks a batch whose rows
    // disagree.
    int& rounds = entry->second.rounds[static_cast<std::size_t>(row.batch)];
    rounds = rounds == -1 || rounds == row.rounds ? row.rounds : 0;
  }
  for (auto& [figure, batches] : figures) {
    const std::array<int, rb::batch_count>& each = batches.rounds;
    for (int r : each) {
      if (r > 0) {
        batches.total += r;
        batches.present++;
      }
    }
    const bool even =
        each[0] > 0 && std::all_of(each.begin(), each.end(), [&](int r) { return r == each[0]; });
    if (even) batches.usable = each[0] * rb::batch_count;
  }
  return figures;
}

LatencyTable latency_table(std::span<const Row> rows, std::span<const std::string> directories,
                           const rb::Settings& settings) {
  LatencyTable table;
  std::map<Key, std::vector<const Row*>> groups;
  for (const Row& row : rows)
    groups[{row.test, row.scope, row.call, row.directory}].push_back(&row);
  const std::map<std::pair<Test, Scope>, FigureBatches> batches = figure_batches(rows);
  const int d = static_cast<int>(directories.size());
  struct Pending {
    Test test;
    Scope scope;
    int call;
    std::string directory;
    double p;
    std::vector<double> values;
    int usable;
  };
  std::vector<Pending> pending;
  for (Test test : latency_tests) {
    for (Scope scope : {Scope::single, Scope::overall}) {
      // The ratios need every batch, of one length, a first stage at least.
      const auto found = batches.find({test, scope});
      const int usable = found == batches.end() ? 0 : found->second.usable;
      for (int call : calls_of(test)) {
        for (const std::string& directory : directories) {
          const auto found = groups.find({test, scope, call, directory});
          if (found == groups.end()) continue;
          table.distributions.push_back(distribution_of(found->first, found->second));
        }
        if (d < 2 || usable < rb::first_stage_rounds(d)) continue;
        const auto reference = groups.find({test, scope, call, directories[0]});
        if (reference == groups.end()) continue;
        for (std::size_t i = 1; i < directories.size(); i++) {
          const auto other = groups.find({test, scope, call, directories[i]});
          if (other == groups.end()) continue;
          for (double p : {0.5, 0.99}) {
            if (auto values = batch_log_ratios(reference->second, other->second, p)) {
              pending.push_back({test, scope, call, directories[i], p, std::move(*values), usable});
            }
          }
        }
      }
    }
  }
  // Batches that all gave the same value (calls shorter than a few of the
  // clock's steps, both directories' percentile on the same step every
  // time) have no spread to make an interval from: their ratio is told
  // without one and is not in the family.
  auto identical = [](const Pending& entry) {
    return std::all_of(entry.values.begin(), entry.values.end(),
                       [&](double v) { return v == entry.values.front(); });
  };
  table.family = static_cast<int>(std::count_if(pending.begin(), pending.end(),
                                                [&](const Pending& e) { return !identical(e); }));
  for (Pending& entry : pending) {
    const rb::BatchSpread spread = rb::batch_spread(entry.values);
    // As the rate figures' estimates: the variance of one round's value,
    // a batch's variance times its length.
    const double length =
        static_cast<double>(entry.usable) / static_cast<double>(entry.values.size());
    RatioEstimate ratio{entry.test, entry.scope, entry.call, entry.directory, entry.p, {}, 0};
    ratio.estimate = rb::interval_from(spread.mean, spread.variance * length, entry.usable,
                                       settings, table.family);
    ratio.batches = static_cast<int>(entry.values.size());
    ratio.identical = identical(entry);
    table.ratios.push_back(std::move(ratio));
  }
  return table;
}

}  // namespace results::latency
