// The one analysis of a paired-blocks comparison: the estimates from
// estimate_all, the rounds of the figures without one, the stalls, and
// the latency table with the bulk calls' rows from the rate blocks.
#include "results/model/blocks_analysis.hpp"

#include <algorithm>
#include <limits>

namespace results::blocks {

namespace {

// Takes the first match and returns a pointer into the caller's list, so the result is good only
// while that list stays unchanged. Null means the comparison recorded no early end for this test
// and scope.
const Unfinished* unfinished_of(std::span<const Unfinished> unfinished, Test test, Scope scope) {
  for (const Unfinished& figure : unfinished) {
    if (figure.test == test && figure.scope == scope) return &figure;
  }
  return nullptr;
}

// Why a measured figure is short of the precision, when it is, from its
// rounds' log ratios.
std::optional<ShortOfPrecision> short_of(const BlocksComparison& comparison, const FigureRow& row,
                                         std::span<const double> ratios,
                                         const std::vector<int>& stalls) {
  // The row must already hold its estimate, since it is dereferenced unchecked; analyse_rates
  // calls this only after storing one.
  const Estimate& e = row.estimate->estimate;
  // A figure without a bounded interval gets no reason here, and one exactly at the precision
  // counts as having reached it.
  if (!e.bounded || !(e.reached_percent > comparison.settings.precision_percent))
    return std::nullopt;
  const std::vector<std::string>& directories = comparison.directories;
  const int d = static_cast<int>(directories.size());
  ShortOfPrecision found;
  // The larger count wins: if the estimate asks for 8 rounds and the plan for 16, 16 are wanted.
  // Without a count, wanted_rounds stays 0, which the swings test below reads as more than can be
  // counted.
  if (e.rounds_to_precision) {
    found.wanted_rounds = std::max(
        *e.rounds_to_precision, plan_rounds(comparison.blocks, row.test, row.scope, directories,
                                            comparison.settings, std::numeric_limits<int>::max()));
  }
  // The size check keeps first(stage) within the span. With too few ratios, or a first stage
  // without variance, the growth becomes 0 and swings is ruled out. A first-stage variance of 0.02
  // against 0.1 for the estimate gives a growth of 5.
  const auto stage = static_cast<std::size_t>(first_stage_rounds(d));
  const double first_variance = ratios.size() >= stage ? batch_variance(ratios.first(stage), d) : 0;
  found.variance_growth = first_variance > 0 ? e.variance / first_variance : 0;
  // Index 0 is the reference and row.group the directory compared with it; an index past the list
  // counts as no stalls. The two counts are added, so a round that stalled in both counts twice.
  const auto stalled = [&](std::size_t i) { return i < stalls.size() ? stalls[i] : 0; };
  found.stalled_rounds = stalled(0) + stalled(row.group);
  // With 20 rounds done, 200 wanted rounds do not qualify but 201 do, provided the variance grew
  // at least fourfold.
  const bool swings =
      found.variance_growth >= swing_growth &&
      (found.wanted_rounds == 0 || found.wanted_rounds > swing_rounds_factor * e.rounds);
  // The first cause that applies wins, so a single stalled round hides a drift, and a drift hides
  // swings. Time is what remains when none of them applies.
  found.reason = found.stalled_rounds > 0        ? ShortReason::stall
                 : row.drift && row.drift->moved ? ShortReason::drift
                 : swings                        ? ShortReason::swings
                                                 : ShortReason::time;
  return found;
}

// Estimates are made for all figures in one call and then matched to rows by test, scope and
// directory. The loops' nesting sets the order of the rows. The family size must be in the
// analysis beforehand, as the drift test reads it.
void analyse_rates(const BlocksComparison& comparison, BlocksAnalysis& analysis) {
  const std::vector<std::string>& directories = comparison.directories;
  std::vector<FigureEstimate> estimates =
      estimate_all(comparison.blocks, directories, comparison.settings);
  auto estimate_of = [&](Test test, Scope scope, const std::string& directory) {
    return std::find_if(estimates.begin(), estimates.end(), [&](const FigureEstimate& e) {
      return e.test == test && e.scope == scope && e.directory == directory;
    });
  };
  for (Test test : all_tests) {
    for (Scope scope : figure_scopes(comparison.processes > 0)) {
      // Stored before the directories are visited, because short_of is given this entry through
      // at(), which throws if it is absent.
      analysis.figure_stalls[{test, scope}] =
          count_stalls(comparison.blocks, directories, test, scope);
      const Unfinished* unfinished = unfinished_of(comparison.unfinished, test, scope);
      // Starts at 1 because the reference has no row of its own; the others are measured against
      // it.
      for (std::size_t i = 1; i < directories.size(); i++) {
        FigureRow row;
        row.test = test;
        row.scope = scope;
        row.directory = directories[i];
        row.group = i;
        // The record belongs to the test and scope, so every directory's row gets the same copy.
        if (unfinished) row.unfinished = *unfinished;
        if (auto found = estimate_of(test, scope, directories[i]); found != estimates.end()) {
          row.state = FigureState::measured;
          row.rounds = found->estimate.rounds;
          // The round count is read first, since this moves the estimate out of the list.
          row.estimate = std::move(*found);
          const std::vector<double> ratios =
              round_log_ratios(comparison.blocks, directories, test, scope, directories[i]);
          // Must come before short_of, which looks at row.drift when choosing the reason.
          row.drift = drift_of(ratios, static_cast<int>(directories.size()), analysis.family);
          row.short_of_precision =
              short_of(comparison, row, ratios, analysis.figure_stalls.at({test, scope}));
        } else {
          row.rounds = static_cast<int>(
              round_log_ratios(comparison.blocks, directories, test, scope, directories[i]).size());
          // Without an estimate the record decides: none gives too_few_rounds, one with 0 rounds
          // not_started, and one with 3 rounds cut_short.
          row.state = !unfinished               ? FigureState::too_few_rounds
                      : unfinished->rounds == 0 ? FigureState::not_started
                                                : FigureState::cut_short;
        }
        analysis.figures.push_back(std::move(row));
      }
    }
  }
}

void analyse_latency(const BlocksComparison& comparison, BlocksAnalysis& analysis) {
  const std::vector<std::string>& directories = comparison.directories;
  // Worked out once and used twice, so the table's ratios and the states below rest on the same
  // batches.
  const auto batches = latency::figure_batches(comparison.latency, directories);
  analysis.latency = latency::latency_table(comparison.latency, directories, comparison.settings,
                                            comparison.clock_step_ns.value_or(0), batches);
  for (latency::CallDistribution& bulk :
       latency::bulk_distributions(comparison.blocks, directories))
    analysis.latency.distributions.push_back(std::move(bulk));
  // Runs after the bulk rows are appended, so that it is handed the complete list.
  latency::set_cycle_shares(analysis.latency.distributions);
  analysis.host_latency = latency::host_distributions(comparison.host_latency);
  const int d = analysis.directories;
  for (Test test : latency::latency_tests) {
    for (Scope scope : figure_scopes(comparison.processes > 0)) {
      LatencyFigureState state;
      state.test = test;
      state.scope = scope;
      if (const Unfinished* late = unfinished_of(comparison.latency_unfinished, test, scope))
        state.unfinished = *late;
      if (const auto found = batches.find({test, scope}); found != batches.end()) {
        state.measured = true;
        state.rounds = found->second.total;
        state.batches = found->second.present;
        // A ratio needs a second directory, so a lone one has none even when its batches are
        // faultless.
        state.ratios_possible = d >= 2 && found->second.fault == latency::BatchFault::none;
        state.batch_rule = found->second;
      }
      // A figure that round 0 began holds rounds or planned rounds.
      const bool begun = state.unfinished &&
                         (state.unfinished->rounds > 0 || state.unfinished->planned_rounds > 0);
      // A signal's figure in progress has rows, but not its batches whole.
      const bool stopped_within =
          comparison.stopped_by && state.measured && state.batches < batch_count;
      // The order matters: a figure with rows whose record shows 12 of 40 planned rounds is
      // cut_short, not measured. A record with both counts at 0 and no rows gives not_started,
      // even if a signal later stopped the comparison.
      state.end = begun                   ? LatencyEnd::cut_short
                  : stopped_within        ? LatencyEnd::stopped_within
                  : state.measured        ? LatencyEnd::measured
                  : state.unfinished      ? LatencyEnd::not_started
                  : comparison.stopped_by ? LatencyEnd::stopped
                                          : LatencyEnd::not_reached;
      analysis.latency_figures.push_back(state);
    }
  }
}

}  // namespace

// Null for the reference's label too, as it has no row. The pointer lasts only while figures is
// unchanged.
const FigureRow* BlocksAnalysis::find(Test test, Scope scope, const std::string& directory) const {
  for (const FigureRow& row : figures) {
    if (row.test == test && row.scope == scope && row.directory == directory) return &row;
  }
  return nullptr;
}

bool BlocksAnalysis::any_estimate() const {
  return std::any_of(figures.begin(), figures.end(),
                     [](const FigureRow& row) { return row.estimate.has_value(); });
}

// The directory count and family size are set first because the steps below read them. A family of
// 0 skips the rate figures and leaves their list empty, while latency is still analysed if it was
// measured.
BlocksAnalysis analyse(const BlocksComparison& comparison) {
  BlocksAnalysis analysis;
  analysis.directories = static_cast<int>(comparison.directories.size());
  analysis.stopped_by = comparison.stopped_by;
  analysis.family = family_size(analysis.directories);
  analysis.stalls = count_stalls(comparison.blocks, comparison.directories);
  if (analysis.family > 0) analyse_rates(comparison, analysis);
  analysis.stragglers = find_stragglers(comparison);
  analysis.latency_measured = comparison.latency_measured;
  if (analysis.latency_measured) analyse_latency(comparison, analysis);
  return analysis;
}

}  // namespace results::blocks
