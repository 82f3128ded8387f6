// The estimates as the summary has them, with their parts, in JSON.
#include "results/writing/blocks_json.hpp"
#include "results/writing/stragglers_json.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "results/model/latency.hpp"
#include "results/model/paired_blocks.hpp"
#include "results/writing/blocks_words.hpp"
#include "results/writing/latency_summary.hpp"

namespace results::blocks {

namespace {

using Json = nlohmann::ordered_json;

// NaN and the infinities have no JSON form, so they become null; zero and other finite values stay
// numbers. A script reading an estimate must accept null in these places.
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// A figure's drift line, or null when its batches gave none.
Json drift_object(const std::optional<Drift>& drift) {
  // The null keeps the key in the entry, so a script can tell a figure without a drift line from
  // one whose line has moved set to false.
  if (!drift) return nullptr;
  Json object;
  object["first_ratio"] = number(drift->first_ratio);
  object["last_ratio"] = number(drift->last_ratio);
  object["t"] = number(drift->t);
  object["quantile"] = number(drift->quantile);
  object["moved"] = drift->moved;
  return object;
}

// Pairs each label with the count at the same index, so both lists must be in the same directory
// order. The loop ends with the shorter list: three labels and two counts give two keys. Starting
// from an empty object makes no counts come out as {} and not as null.
Json stalls_object(const std::vector<std::string>& directories, const std::vector<int>& stalls) {
  Json object = Json::object();
  for (std::size_t i = 0; i < directories.size() && i < stalls.size(); i++) {
    object[directories[i]] = stalls[i];
  }
  return object;
}

// The figures the budget ended early: test, scope and rounds.
Json unfinished_list(const std::vector<Unfinished>& figures) {
  Json list = Json::array();
  for (const Unfinished& figure : figures) {
    // Each inner pair begins with a string, so the library turns the braces into one object with
    // three keys, not into an array of arrays.
    list.push_back({{"test", test_name(figure.test)},
                    {"scope", scope_name(figure.scope)},
                    {"rounds", figure.rounds}});
  }
  return list;
}

// An estimate's numbers, from its rounds to its quantile, in the order
// both kinds of entry write them.
void put_estimate(Json& entry, const Estimate& e, int degrees_of_freedom) {
  // The JSON type keeps keys in the order they are added, so where a caller puts this call decides
  // where these keys appear. The degrees of freedom are passed in because the two callers take
  // their number of batches from different places.
  entry["rounds"] = e.rounds;
  entry["ratio"] = number(e.ratio);
  entry["low"] = number(e.low);
  entry["high"] = number(e.high);
  entry["log_ratio"] = number(e.log_ratio);
  entry["standard_error"] = number(e.standard_error);
  entry["degrees_of_freedom"] = degrees_of_freedom;
  entry["quantile"] = number(e.quantile);
}

}  // namespace

// Builds the whole object in memory and writes it in one go at the end. The analysis must come
// from this same comparison, since its counts are matched to the labels by index.
void write_blocks_json(std::ostream& out, const BlocksComparison& comparison,
                       const BlocksAnalysis& analysis) {
  const std::vector<std::string>& directories = comparison.directories;
  Json object;
  object["method"] = "blocks";
  object["alpha"] = number(comparison.settings.alpha);
  object["margin_percent"] = number(comparison.settings.margin_percent);
  object["family"] = analysis.family;
  object["directories"] = directories;
  object["stalls"] = stalls_object(directories, analysis.stalls);
  // A count above 0 marks an MPI job. For other comparisons these three keys are absent, not null.
  if (comparison.processes > 0) {
    object["processes"] = comparison.processes;
    object["hosts"] = comparison.hosts;
    object["stragglers"] = stragglers_json(analysis);
  }
  object["unfinished"] = unfinished_list(comparison.unfinished);
  if (analysis.latency_measured)
    object["latency_unfinished"] = unfinished_list(comparison.latency_unfinished);
  Json figures = Json::array();
  for (const FigureRow& row : analysis.figures) {
    // A figure without an estimate gets no entry, so a script can't count on one entry for each
    // test, scope and directory.
    if (!row.estimate) continue;
    const FigureEstimate& figure = *row.estimate;
    const Estimate& e = figure.estimate;
    Json entry;
    entry["test"] = test_name(figure.test);
    entry["scope"] = scope_name(figure.scope);
    entry["directory"] = figure.directory;
    entry["reference"] = figure.reference;
    // The variance is taken over batch means, hence one degree of freedom fewer than there are
    // batches.
    put_estimate(entry, e, batch_count - 1);
    entry["verdict"] = verdict_word(e.verdict);
    // Groups are counted from 0 in the analysis and from 1 in the text: group 1 is written as [2].
    entry["verdict_words"] = verdict_words(e.verdict, row.group + 1, RatioOf::rate);
    if (row.short_of_precision) {
      const ShortOfPrecision& s = *row.short_of_precision;
      Json short_of;
      // The last branch takes whatever the first three do not, so a newly added reason would be
      // written as "time" until it gets its own branch.
      short_of["reason"] = s.reason == ShortReason::stall    ? "stall"
                           : s.reason == ShortReason::drift  ? "drift"
                           : s.reason == ShortReason::swings ? "swings"
                                                             : "time";
      short_of["wanted_rounds"] = s.wanted_rounds;
      short_of["variance_growth"] = number(s.variance_growth);
      short_of["stalled_rounds"] = s.stalled_rounds;
      entry["short_of_precision"] = std::move(short_of);
    } else {
      entry["short_of_precision"] = nullptr;
    }
    entry["drift"] = drift_object(row.drift);
    // The key has no directory, so entries of one test and scope against different directories
    // carry the same counts. The lookup has no fallback: the analysis must hold counts for each
    // test and scope that has an estimate.
    entry["stalls"] =
        stalls_object(directories, analysis.figure_stalls.at({figure.test, figure.scope}));
    figures.push_back(std::move(entry));
  }
  object["figures"] = std::move(figures);
  if (analysis.latency_measured) {
    const latency::LatencyTable& table = analysis.latency;
    object["latency_family"] = table.family;
    object["clock_step_ns"] = comparison.clock_step_ns ? Json(*comparison.clock_step_ns) : Json();
    Json ratios = Json::array();
    for (const latency::RatioEstimate& ratio : table.ratios) {
      const Estimate& e = ratio.estimate;
      Json entry;
      entry["test"] = test_name(ratio.test);
      entry["scope"] = scope_name(ratio.scope);
      // The call's enum value is the index into the table, so the two must keep the same order.
      entry["call"] = latency::calls[static_cast<std::size_t>(ratio.call)].name;
      entry["percentile"] = latency::percentile_word(ratio.p);
      entry["directory"] = ratio.directory;
      // Latency ratios are taken against the first directory; the list must not be empty when
      // there are ratios.
      entry["reference"] = directories.front();
      // Here each ratio brings its own number of batches: 10 batches give 9 degrees of freedom.
      put_estimate(entry, e, ratio.batches - 1);
      entry["verdict"] = verdict_word(e.verdict);
      // For latency the words turn round: a verdict of "higher" reads as "slower".
      entry["verdict_words"] =
          verdict_words(e.verdict, static_cast<int>(ratio.group) + 1, RatioOf::latency);
      entry["identical_batches"] = ratio.identical;
      entry["resolution_low"] = number(ratio.resolution.low);
      entry["resolution_high"] = number(ratio.resolution.high);
      entry["at_resolution"] = ratio.at_resolution;
      ratios.push_back(std::move(entry));
    }
    object["latency"] = std::move(ratios);
    // Every row of the latency table's distributions, in its order: the
    // calls timed one by one, then the bulk calls of one per block.
    Json distributions = Json::array();
    for (const latency::CallDistribution& d : table.distributions) {
      Json entry;
      entry["test"] = test_name(d.test);
      entry["scope"] = scope_name(d.scope);
      entry["call"] = latency::call_name(d);
      entry["per_block"] = !latency::is_timed(d);
      entry["directory"] = d.directory;
      entry["count"] = d.count;
      entry["mean_ns"] = number(d.mean_ns);
      entry["cycle_share"] = number(d.cycle_share);
      for (std::size_t i = 0; i < std::size(latency::table_percentiles); i++) {
        // A percentile without a value is written as null, so each distribution has the same keys.
        entry[latency::percentile_column(latency::table_percentiles[i]) + "_ns"] =
            d.percentiles[i] ? number(*d.percentiles[i]) : Json(nullptr);
      }
      entry["max_ns"] = number(d.max_ns);
      entry["past_last_bucket"] = d.past_last_bucket;
      distributions.push_back(std::move(entry));
    }
    object["latency_distributions"] = std::move(distributions);
  }
  // With the replace handler, a label that is not valid UTF-8 gets replacement characters; the
  // default handler would throw instead.
  out << object.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace results::blocks
