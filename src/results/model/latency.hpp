// Call latencies: the calls timed, the rows that keep a histogram's
// (histogram.hpp) non-empty buckets by batch of rounds, and what the rows
// say: each call's distribution per directory, and the ratios of its
// median and 99th percentile to the reference's with simultaneous
// intervals from batches of whole turns. Pure functions of the rows, so
// that the comparison program and the results tool, which reads
// latency.csv back, print the same table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/figure.hpp"
#include "results/model/histogram.hpp"
#include "results/model/paired_blocks.hpp"

namespace results::latency {

// The calls the latency table shows, in its order: first those timed one
// by one into histograms, in the order a cycle makes them (the stream
// cycle's five, the descriptor cycle's three and the byte-wise write's
// one, a put and its flush); then the bulk tests' one call per block,
// whose distributions come from the rate blocks' seconds (rounds after
// round 0), exact, no bucket; in the team the block's seconds are its
// slowest thread's.
enum class CallKind : std::uint8_t { timed, bulk };
struct Call {
  Test test;
  std::string_view name;
  CallKind kind = CallKind::timed;
};
inline constexpr Call calls[] = {
    {Test::files_streams, "open-output"},      {Test::files_streams, "open-input"},
    {Test::files_streams, "close-input"},      {Test::files_streams, "close-output"},
    {Test::files_streams, "remove"},           {Test::files_descriptors, "open"},
    {Test::files_descriptors, "close"},        {Test::files_descriptors, "remove"},
    {Test::bytewise_write, "put-flush"},       {Test::bulk_write, "write", CallKind::bulk},
    {Test::bulk_read, "read", CallKind::bulk},
};
inline constexpr int call_count = static_cast<int>(std::size(calls));

// The tests that have latency figures, in the order they are measured.
inline constexpr Test latency_tests[] = {Test::files_streams, Test::files_descriptors,
                                         Test::bytewise_write};

// The calls of a test timed one by one: indexes into calls, in their
// order.
std::vector<int> calls_of(Test test);

// The call of this test with this name timed one by one, if there is one.
std::optional<int> call_named(Test test, std::string_view name);

// One non-empty bucket of one call's histogram in one directory's blocks
// of one batch (a row of latency.csv). A latency figure's rounds after
// round 0 are fixed before they run, a whole number of first stages, and
// fall into results::blocks::batch_count batches of whole turns; each
// batch's calls are merged as they come, so that a figure's rows are
// bounded by its batches, directories, calls and buckets, however long
// it runs.
struct Row {
  std::string directory;
  Test test;
  Scope scope;  // single or overall; one-client or all-clients for an MPI job's
  int call;     // index into calls
  int batch;    // 0 to batch_count - 1
  int rounds;   // the rounds merged into the batch (round 0 is never kept)
  int bucket;
  Cell cell;
  // Of an MPI job's all-clients figure, the calls of one host's processes
  // alone (batch 0 holding every round); empty: every process's.
  std::string host = {};
};

// Appends the histogram's non-empty buckets as rows.
void append_rows(const Histogram& histogram, const std::string& directory, Test test, Scope scope,
                 int call, int batch, int rounds, std::vector<Row>& rows);

// Merges rows (of one call and directory) into one distribution.
Merged merge(std::span<const Row* const> rows);

// An interval on p99 needs at least this many calls beyond it in every
// batch and directory.
inline constexpr std::uint64_t min_tail_calls = 50;

// The percentiles of the table, in its column order.
inline constexpr double table_percentiles[] = {0.5, 0.9, 0.99, 0.999};

// The percentiles the chart draws a call's line through, on a scale of
// nines from 50 to 99.99.
inline constexpr double curve_percentiles[] = {0.5,  0.6,   0.7,   0.8,   0.9,    0.95,  0.98,
                                               0.99, 0.995, 0.998, 0.999, 0.9995, 0.9999};

// One call of one figure in one directory: the columns of its row, in
// nanoseconds; call indexes calls.
struct CallDistribution {
  Test test{};
  Scope scope{};
  int call = 0;
  std::string directory;
  std::uint64_t count = 0;
  double mean_ns = 0;
  std::array<std::optional<double>, std::size(table_percentiles)> percentiles{};
  // The highest non-empty bucket's mean: exact when one call lies in it,
  // as the slowest usually does alone.
  double max_ns = 0;
  std::uint64_t past_last_bucket = 0;  // calls of 2^top_exponent ns or more
  // (p, ns) at each of curve_percentiles that has the calls behind it.
  std::vector<std::pair<double, double>> curve;
  // The call's mean over the means of its test's calls in this scope and
  // directory: its share of one cycle's time (1 for a test of one call;
  // not a number when the cycle's means add up to 0).
  double cycle_share = 0;
};

// One host's calls of an MPI job's all-clients figure, in one directory.
struct HostDistribution {
  std::string host;
  CallDistribution distribution;
  // The host whose p99 is the highest for this call and directory (the
  // first by name among equals); p50 where no host has a p99.
  bool slowest = false;
};

// Every host's distribution from the per-host rows, in the order of the
// calls, then directories, then hosts by name.
std::vector<HostDistribution> host_distributions(std::span<const Row> host_rows);

// Sets each distribution's cycle_share from the others of its test,
// scope and directory.
void set_cycle_shares(std::span<CallDistribution> distributions);

// The bulk calls' distributions, per call, scope and directory, in the
// order of calls.
std::vector<CallDistribution> bulk_distributions(std::span<const results::blocks::Block> blocks,
                                                 std::span<const std::string> directories);

// A distribution's call name, a timed call's or a bulk call's.
std::string_view call_name(const CallDistribution& distribution);

// Whether the distribution is of a call timed one by one.
bool is_timed(const CallDistribution& distribution);

// What two percentiles' cells and the clock's step resolve of their
// ratio, on the ratio scale. A percentile is known only to lie in its
// cell, and every time was read to within one step of the clock, so
// the ratio lies anywhere from (the directory's cell's low edge less a
// step) / (the reference's high edge plus a step) to (the directory's
// high edge plus a step) / (the reference's low edge less a step),
// whatever the batches say. low is 0 when the directory's cell reaches
// within a step of 0; high is infinite when the reference's does, or
// when either cell is the last bucket, which has no high edge.
struct Resolution {
  double low = 0;
  double high = 0;
};
Resolution resolution_of(int reference_bucket, int other_bucket, std::uint64_t clock_step_ns);

// The ratio of one directory's p50 or p99 of a call to the reference's.
// Its interval holds the batches' interval and the resolution of the two
// percentiles over all the batches; the verdict is the wider one's.
struct RatioEstimate {
  Test test;
  Scope scope;
  int call;
  std::string directory;
  std::size_t group = 0;  // the directory's index, the reference's being 0
  double p = 0.5;         // 0.5 or 0.99
  results::blocks::Estimate estimate;
  int batches = 0;
  // Every batch gave the same log ratio: no spread, not in the family;
  // its interval is the resolution's.
  bool identical = false;
  Resolution resolution;
  // A bound of the interval is the resolution's: the batches alone gave
  // a narrower one.
  bool at_resolution = false;
};

// What keeps a latency figure's batches from giving ratios, the first
// found: a batch that some directory has and another lacks (of one call
// when the directory has the batch's other calls); a batch whose rows in
// one directory disagree on its rounds; a batch of other rounds in one
// directory than in another; fewer than batch_count batches, or batches
// of unequal rounds (a figure cut short); all of them, but together less
// than a first stage.
enum class BatchFault : std::uint8_t {
  none,
  missing,
  mixed_rounds,
  directories_differ,
  uneven,
  too_few_rounds,
};

// A latency figure's batches as its rows say: each batch's rounds as the
// directories agree on them (0 when they do not, -1 when no directory has
// it), the rounds over the batches that have them, how many batches have
// them, the rounds the ratios may use (all batch_count batches of one
// length in every directory, a first stage at least, else 0), and what
// is wrong when they may use none: the fault, with the batch, directory
// (an index into the directories) and call it lies in (-1 for none).
struct FigureBatches {
  std::array<int, results::blocks::batch_count> rounds{};
  int total = 0;
  int present = 0;
  int usable = 0;
  BatchFault fault = BatchFault::none;
  int batch = -1;
  int directory = -1;
  int call = -1;
};

// Each latency figure's batches, by test and scope, for the figures the
// rows hold: the one rule for whether a figure's ratios can be given,
// per figure and directory.
std::map<std::pair<Test, Scope>, FigureBatches> figure_batches(
    std::span<const Row> rows, std::span<const std::string> directories);

// The whole latency table: distributions by figure, call and directory,
// and the ratios for which every batch had enough calls; the family is
// the ratios given, and their intervals hold together but for alpha.
// A ratio not given because a batch's percentile of it is 0 ns, which
// no clock resolves.
struct ZeroPercentile {
  Test test;
  Scope scope;
  int call;
  std::string directory;
  double p;
};

struct LatencyTable {
  std::vector<CallDistribution> distributions;
  std::vector<RatioEstimate> ratios;
  int family = 0;
  std::vector<ZeroPercentile> zero_percentiles;
};

// The table of the rows, for times read with a clock of this step. The
// distributions take every batch; a ratio is given only when the
// figure's batches can give ratios (figure_batches) and every batch has
// enough calls in both directories.
LatencyTable latency_table(std::span<const Row> rows, std::span<const std::string> directories,
                           const results::blocks::Settings& settings, std::uint64_t clock_step_ns);

// The same, from the figures' batches that figure_batches gave for these
// rows, for a caller that has them already.
LatencyTable latency_table(std::span<const Row> rows, std::span<const std::string> directories,
                           const results::blocks::Settings& settings, std::uint64_t clock_step_ns,
                           const std::map<std::pair<Test, Scope>, FigureBatches>& batches);

}  // namespace results::latency
