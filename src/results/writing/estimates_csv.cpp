// Formats the estimates the analysis holds as CSV records; every number
// comes from analyse(), as the JSON export's do.
#include "results/writing/estimates_csv.hpp"

#include <string_view>

#include "results/model/latency.hpp"
#include "results/model/paired_blocks.hpp"
#include "results/reading/number.hpp"
#include "results/writing/blocks_words.hpp"
#include "results/writing/csv_text.hpp"
#include "results/writing/latency_summary.hpp"

namespace results::blocks {

namespace {

// Writes a finished analysis as a single CSV table: a header, the rate figures that have an
// estimate, then the latency ratios. Both kinds of record share these 21 columns, so each leaves
// empty the fields that belong only to the other. The middle of each record, from directory to
// quantile, goes through estimate_fields, and the callers write what stands before and after it. A
// column added here needs a field, or a bare comma, in both loops of write_estimates_csv.
constexpr std::string_view header =
    "kind,test,scope,call,percentile,directory,reference,family,rounds,ratio,low,high,log_ratio,"
    "standard_error,degrees_of_freedom,quantile,verdict,verdict_words,identical_batches,stalls,"
    "reference_stalls";

// From directory to degrees_of_freedom, between commas.
void estimate_fields(std::ostream& out, const std::string& directory, const std::string& reference,
                     int family, const Estimate& e, int degrees_of_freedom) {
  write_csv_escaped_text(out, directory);
  out << ',';
  write_csv_escaped_text(out, reference);
  out << ',' << family << ',' << e.rounds << ',' << format_number(e.ratio) << ','
      << format_number(e.low) << ',' << format_number(e.high) << ',' << format_number(e.log_ratio)
      << ',' << format_number(e.standard_error) << ',' << degrees_of_freedom << ','
      << format_number(e.quantile);
}

// The rounds with a stall in the figure of this directory, if counted.
std::string stall_field(const std::vector<int>& stalls, std::size_t directory) {
  // A directory past the end gives an empty field, which is not the same as 0, a count that found
  // no stall.
  return directory < stalls.size() ? std::to_string(stalls[directory]) : std::string();
}

}  // namespace

void write_estimates_csv(std::ostream& out, const BlocksComparison& comparison,
                         const BlocksAnalysis& analysis) {
  out << header << '\n';
  for (const FigureRow& row : analysis.figures) {
    if (!row.estimate) continue;
    const FigureEstimate& figure = *row.estimate;
    // The three commas close scope and leave call and percentile empty, so that directory lands in
    // column six.
    out << "rate," << test_name(figure.test) << ',' << scope_name(figure.scope) << ",,,";
    estimate_fields(out, figure.directory, figure.reference, analysis.family, figure.estimate,
                    batch_count - 1);
    // at() needs an entry for the test and scope of each estimated figure. Index 0 is the
    // reference; verdict_words counts from 1, hence row.group + 1.
    const std::vector<int>& stalls = analysis.figure_stalls.at({figure.test, figure.scope});
    out << ',' << verdict_word(figure.estimate.verdict) << ','
        << verdict_words(figure.estimate.verdict, row.group + 1, RatioOf::rate) << ",,"
        << stall_field(stalls, row.group) << ',' << stall_field(stalls, 0) << '\n';
  }
  // The second test protects front() below, which must not be called on an empty list.
  if (!analysis.latency_measured || comparison.directories.empty()) return;
  const latency::LatencyTable& table = analysis.latency;
  for (const latency::RatioEstimate& ratio : table.ratios) {
    out << "latency," << test_name(ratio.test) << ',' << scope_name(ratio.scope) << ','
        << latency::calls[static_cast<std::size_t>(ratio.call)].name << ','
        << latency::percentile_word(ratio.p) << ',';
    // The latency ratios have a family of their own, and each has its own number of batches: 10
    // batches give 9 degrees of freedom.
    estimate_fields(out, ratio.directory, comparison.directories.front(), table.family,
                    ratio.estimate, ratio.batches - 1);
    const int group = static_cast<int>(ratio.group) + 1;
    out << ',' << verdict_word(ratio.estimate.verdict) << ','
        << verdict_words(ratio.estimate.verdict, group, RatioOf::latency) << ','
        << (ratio.identical ? "true" : "false") << ",,\n";
  }
}

}  // namespace results::blocks
