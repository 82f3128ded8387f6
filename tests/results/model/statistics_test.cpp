// Summaries and the Mann-Whitney U test on small cases with known answers,
// and the statistics of groups made of the real-run fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "results/model/group_statistics.hpp"
#include "results/model/mann_whitney.hpp"
#include "results/model/summary.hpp"
#include "support.hpp"

namespace {

struct UCase {
  const char* what;
  std::vector<double> first, other;
  double u;  // of `other`
  double p;
  bool exact;
};

// Reference values from SciPy 1.10.1 (Debian's python3-scipy):
// mannwhitneyu(other, first, alternative='two-sided', use_continuity=True,
// method='exact' without ties and up to 50 a group, 'asymptotic' otherwise).
TEST(MannWhitney, MatchesAReferenceImplementation) {
  std::vector<double> sixty, fifty_five;
  for (int i = 0; i < 60; i++) sixty.push_back(i);
  for (int j = 0; j < 55; j++) fifty_five.push_back(j + 10.5);
  UCase cases[] = {
      {"three_against_three", {1, 2, 3}, {4, 5, 6}, 9, 0.1, true},
      {"four_against_four", {1, 2, 3, 4}, {5, 6, 7, 8}, 16, 0.02857142857142857, true},
      {"sizes_5_and_4",
       {1.1, 2.3, 0.7, 4.2, 3.3},
       {2.9, 5.1, 6.2, 4.8},
       18,
       0.06349206349206349,
       true},
      {"one_against_one", {1}, {2}, 1, 1.0, true},
      {"one_against_five", {3.5}, {1, 2, 3, 4, 5}, 2, 1.0, true},
      {"interleaved_7_and_8",
       {1, 3, 5, 7, 9, 11, 13},
       {2, 4, 6, 8, 10, 12, 14, 16},
       35,
       0.46340326340326343,
       true},
      {"ties_4_and_4", {1, 2, 2, 3}, {2, 3, 4, 5}, 13.5, 0.1366582477381475, false},
      {"ties_6_and_3", {10, 10, 11, 12, 12, 13}, {12, 13, 13}, 15, 0.13979809441753438, false},
      {"beyond_the_exact_limit", sixty, fifty_five, 2075, 0.017466219103968242, false},
  };
  for (const UCase& c : cases) {
    results::UTest test = results::mann_whitney(c.first, c.other);
    EXPECT_EQ(test.u, c.u) << c.what;
    EXPECT_NEAR(test.p_value, c.p, 1e-12) << c.what;
    EXPECT_EQ(test.exact, c.exact) << c.what;
    // Two-sided: swapping the groups changes U to n1*n2 - U, not p.
    results::UTest swapped = results::mann_whitney(c.other, c.first);
    EXPECT_EQ(swapped.u, static_cast<double>(c.first.size() * c.other.size()) - c.u) << c.what;
    EXPECT_NEAR(swapped.p_value, c.p, 1e-12) << c.what;
  }
}

TEST(MannWhitney, AllTiedGivesNoEvidence) {
  std::vector<double> same{2, 2, 2};
  EXPECT_EQ(results::mann_whitney(same, same).p_value, 1.0);
}

TEST(MannWhitney, SmallestReachablePValueAndRunsNeeded) {
  EXPECT_NEAR(results::smallest_p_value(3, 3), 2.0 / 20, 1e-15);
  EXPECT_NEAR(results::smallest_p_value(4, 4), 2.0 / 70, 1e-15);
  EXPECT_NEAR(results::smallest_p_value(2, 7), 2.0 / 36, 1e-15);
  EXPECT_EQ(results::smallest_p_value(1, 1), 1.0);
  // 2 / C(2n, n) < alpha: C(6,3) = 20, C(8,4) = 70, C(10,5) = 252.
  EXPECT_EQ(results::runs_needed(0.05), 4u);
  EXPECT_EQ(results::runs_needed(0.1), 4u);  // 2/20 is not below 0.1
  EXPECT_EQ(results::runs_needed(0.2), 3u);
  EXPECT_EQ(results::runs_needed(0.01), 5u);
}

TEST(Summary, CentreAndSpread) {
  // Mean 5, squared deviations 9 + 1 + 1 + 9 = 20, sd = sqrt(20 / 3).
  results::Summary s = results::summarize(std::vector<double>{8, 2, 6, 4});
  EXPECT_EQ(s.n, 4u);
  EXPECT_EQ(s.median, 5);
  EXPECT_EQ(s.minimum, 2);
  EXPECT_EQ(s.maximum, 8);
  EXPECT_EQ(s.mean, 5);
  EXPECT_DOUBLE_EQ(s.sd, std::sqrt(20.0 / 3));
  EXPECT_DOUBLE_EQ(s.cv, 100 * std::sqrt(20.0 / 3) / 5);
  results::Summary odd = results::summarize(std::vector<double>{3, 1, 2});
  EXPECT_EQ(odd.median, 2);
  results::Summary one = results::summarize(std::vector<double>{7});
  EXPECT_EQ(one.median, 7);
  EXPECT_TRUE(std::isnan(one.sd));
  EXPECT_TRUE(std::isnan(one.cv));
}

// Groups with one figure, file-rate of streams, single thread.
results::Group rate_group(const std::vector<double>& values) {
  results::Group group{"g", true, {}};
  for (double value : values) {
    results::Run run;
    run.threads = 1;
    run.figures.push_back({{results::Test::files_streams, results::Scope::single, -1,
                            results::Quantity::files_per_second},
                           value,
                           1,
                           std::nullopt});
    group.runs.push_back(run);
  }
  return group;
}

TEST(GroupStatistics, VerdictsAtTheLevel) {
  struct Case {
    const char* what;
    std::vector<double> first, other;
    double alpha;
    results::Verdict verdict;
  } cases[] = {
      {"higher", {1, 2, 3, 4}, {5, 6, 7, 8}, 0.05, results::Verdict::higher},
      {"lower", {5, 6, 7, 8}, {1, 2, 3, 4}, 0.05, results::Verdict::lower},
      {"overlapping", {1, 3, 5, 7}, {2, 4, 6, 8}, 0.05, results::Verdict::no_difference},
      {"three_against_three", {1, 2, 3}, {4, 5, 6}, 0.05, results::Verdict::too_few_runs},
      {"three_against_three_at_0.2", {1, 2, 3}, {4, 5, 6}, 0.2, results::Verdict::higher},
      {"four_against_four_at_0.02",
       {1, 2, 3, 4},
       {5, 6, 7, 8},
       0.02,
       results::Verdict::too_few_runs},
  };
  for (const Case& c : cases) {
    auto stats = results::group_statistics({rate_group(c.first), rate_group(c.other)}, c.alpha);
    ASSERT_EQ(stats.size(), 1u) << c.what;
    const auto& difference = stats[0].groups[1].difference;
    ASSERT_TRUE(difference) << c.what;
    EXPECT_EQ(difference->verdict, c.verdict) << c.what;
  }
  auto stats = results::group_statistics({rate_group({1, 2, 3}), rate_group({4, 5, 6})}, 0.05);
  EXPECT_EQ(stats[0].groups[1].difference->runs_needed, 4u);
  EXPECT_DOUBLE_EQ(stats[0].groups[1].difference->change_percent, 150.0);  // 2 -> 5
}

TEST(GroupStatistics, OnRealRuns) {
  // Three two-thread runs against one: the truncated run lacks some figures.
  const char* names[] = {"run-2-threads.txt", "failing-directory.txt", "truncated.txt"};
  results::Group three{"three", true, {}};
  for (const char* name : names) three.runs.push_back(results_test::load_fixture(name).run);
  results::Group one{"one", false, {results_test::load_fixture("run-2-threads.txt").run}};
  auto stats = results::group_statistics({three, one}, 0.05);
  ASSERT_EQ(stats.size(), 48u);
  for (const auto& figure : stats) {
    std::vector<double> values;
    for (const auto& run : three.runs) {
      const results::Figure* f = run.find(figure.key);
      if (f != nullptr && std::isfinite(f->value)) values.push_back(f->value);
    }
    std::sort(values.begin(), values.end());
    const auto& summary = figure.groups[0].summary;
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->n, values.size());
    EXPECT_EQ(summary->minimum, values.front());
    EXPECT_EQ(summary->maximum, values.back());
    double median = values.size() == 3 ? values[1] : (values[0] + values[1]) / 2;
    EXPECT_EQ(summary->median, median);
    // One run against two or three can never reach 0.05; times get no verdict.
    ASSERT_TRUE(figure.groups[1].difference);
    EXPECT_EQ(figure.groups[1].difference->verdict,
              figure.key.quantity == results::Quantity::seconds ? results::Verdict::not_tested
                                                                : results::Verdict::too_few_runs);
  }
}

// The worked example: two real runs on ext4 against two on tmpfs. Both
// tmpfs runs wrote in bulk faster than both ext4 runs: U = 4 of 4, which
// two runs against two reach in 1 of C(4, 2) = 6 orders, so p = 2 / 6.
TEST(GroupStatistics, TwoRealRunsAgainstTwo) {
  results::Group ext4{"runs/ext4", true, {}}, tmpfs{"runs/tmpfs", true, {}};
  for (const char* name : {"ext4-run-1.txt", "ext4-run-2.txt"}) {
    ext4.runs.push_back(results_test::load_fixture(name).run);
  }
  for (const char* name : {"tmpfs-run-1.txt", "tmpfs-run-2.txt"}) {
    tmpfs.runs.push_back(results_test::load_fixture(name).run);
  }
  auto stats = results::group_statistics({ext4, tmpfs}, 0.05);
  ASSERT_EQ(stats.size(), 36u);
  // The family is the rates and ratios, not the times: per test the
  // single-thread, thread 0 and overall rates and the improvement.
  EXPECT_EQ(results::family_size(stats), 24u);
  results::FigureKey bulk_write{results::Test::bulk_write, results::Scope::single, -1,
                                results::Quantity::bytes_per_second};
  for (const auto& figure : stats) {
    const auto& d = figure.groups[1].difference;
    ASSERT_TRUE(d);
    if (figure.key.quantity == results::Quantity::seconds) {
      EXPECT_EQ(d->verdict, results::Verdict::not_tested);
      continue;
    }
    EXPECT_EQ(d->verdict, results::Verdict::too_few_runs);
    // 2 / C(2n, n) below 0.05 / 24 = 0.00208: C(12, 6) = 924 gives
    // 0.00216, C(14, 7) = 3432 is the first.
    EXPECT_EQ(d->runs_needed, 7u);
    if (figure.key != bulk_write) continue;
    EXPECT_EQ(d->test.u, 4);
    EXPECT_NEAR(d->test.p_value, 2.0 / 6, 1e-15);
    double a = figure.groups[0].summary->median, b = figure.groups[1].summary->median;
    EXPECT_DOUBLE_EQ(d->change_percent, 100 * (b - a) / a);
  }
}

// Holm's adjusted p-values, computed once by hand from the definition:
// sorted p(1) <= ... <= p(m), adjusted p(i) = max over j <= i of
// min(1, (m - j + 1) p(j)), given back in the input's order.
TEST(Holm, AdjustedPValuesMatchAReference) {
  struct Case {
    const char* what;
    std::vector<double> p, adjusted;
  } cases[] = {
      // 0.005 x 4 = 0.02; 0.01 x 3 = 0.03; 0.03 x 2 = 0.06; 0.04 x 1 = 0.04 -> 0.06.
      {"four", {0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
      // Ties keep their order: 0.02 x 3 = 0.06, 0.02 x 2 = 0.04 -> 0.06, 0.5 x 1.
      {"ties", {0.02, 0.5, 0.02}, {0.06, 0.5, 0.06}},
      // Capped at 1: 0.3 x 3 = 0.9, 0.4 x 2 = 0.8 -> 0.9, 0.6 -> 0.9.
      {"capped", {0.6, 0.3, 0.4}, {0.9, 0.9, 0.9}},
      {"large", {0.7, 0.9}, {1, 1}},
      {"one", {0.0123}, {0.0123}},
      {"none", {}, {}},
      // Twelve figures of 6 runs against 6, all apart: 12 x 2/924.
      {"twelve_headlines", std::vector<double>(12, 2.0 / 924), std::vector<double>(12, 24.0 / 924)},
  };
  for (const Case& c : cases) {
    std::vector<double> adjusted = results::holm_adjusted(c.p);
    ASSERT_EQ(adjusted.size(), c.adjusted.size()) << c.what;
    for (std::size_t i = 0; i < adjusted.size(); i++) {
      EXPECT_NEAR(adjusted[i], c.adjusted[i], 1e-15) << c.what << " " << i;
    }
  }
  // A p that is not a number stays one, and counts as 1 for the others.
  std::vector<double> with_nan = results::holm_adjusted(std::vector<double>{NAN, 0.01});
  EXPECT_TRUE(std::isnan(with_nan[0]));
  EXPECT_NEAR(with_nan[1], 0.02, 1e-15);
}

// Rate figures of every test in both scopes, one run per value: each run's
// figures grow by the same factor.
results::Group headline_group(const std::string& label, const std::vector<double>& factors,
                              int threads = 1) {
  results::Group group{label, true, {}};
  for (double factor : factors) {
    results::Run run;
    run.threads = threads;
    for (results::Test test : results::all_tests) {
      for (results::Scope scope : {results::Scope::single, results::Scope::overall}) {
        results::Quantity rate = results::is_file_handling(test)
                                     ? results::Quantity::files_per_second
                                     : results::Quantity::bytes_per_second;
        run.figures.push_back({{test, scope, -1, rate}, 1000 * factor, 1, std::nullopt});
        run.figures.push_back(
            {{test, scope, -1, results::Quantity::seconds}, 1 / factor, 1, std::nullopt});
      }
    }
    group.runs.push_back(run);
  }
  return group;
}

// Six runs against six, every value of the second above every value of the
// first: raw p 2/924 on each of 12 rates, Holm 24/924 < 0.05. With 5
// against 5 (2/252 x 12 > 0.05) no verdict can be reached.
TEST(Holm, VerdictsOnTheCorrectedP) {
  auto six = [](double base) {
    std::vector<double> v;
    for (int i = 0; i < 6; i++) v.push_back(base + i * 0.01);
    return v;
  };
  auto stats =
      results::group_statistics({headline_group("a", six(1)), headline_group("b", six(2))}, 0.05);
  EXPECT_EQ(results::family_size(stats), 12u);
  for (const auto& figure : stats) {
    const auto& d = figure.groups[1].difference;
    ASSERT_TRUE(d);
    if (figure.key.quantity == results::Quantity::seconds) {
      EXPECT_EQ(d->verdict, results::Verdict::not_tested);
      continue;
    }
    EXPECT_NEAR(d->test.p_value, 2.0 / 924, 1e-15);
    EXPECT_NEAR(d->p_corrected, 24.0 / 924, 1e-15);
    EXPECT_EQ(d->verdict, results::Verdict::higher);
  }
  // Uncorrected, the same data needs only 4 runs; Holm over 12 needs 6.
  std::vector<double> five{1, 1.01, 1.02, 1.03, 1.04}, five_up{2, 2.01, 2.02, 2.03, 2.04};
  results::TestPlan holm;
  results::TestPlan none{0.05, results::Correction::none};
  for (const auto& [plan, verdict] : {std::pair{holm, results::Verdict::too_few_runs},
                                      std::pair{none, results::Verdict::higher}}) {
    auto five_stats =
        results::group_statistics({headline_group("a", five), headline_group("b", five_up)}, plan);
    for (const auto& figure : five_stats) {
      if (figure.key.quantity == results::Quantity::seconds) continue;
      EXPECT_EQ(figure.groups[1].difference->verdict, verdict);
      if (verdict == results::Verdict::too_few_runs) {
        EXPECT_EQ(figure.groups[1].difference->runs_needed, 6u);
      }
    }
  }
}

// A directory whose runs have two thread counts is split; each part is
// compared with the reference's part of the same thread count, or with the
// first group of that count, never across counts.
TEST(GroupStatistics, SplitGroupsAreComparedLikeForLike) {
  std::vector<results::Group> given{
      headline_group("ref", {1}, 1),  // one 1-thread run...
      headline_group("other", {2, 2.1, 2.2, 2.3}, 2),
      headline_group("more", {3, 3.1, 3.2, 3.3}, 2),
  };
  // ... beside four 2-thread runs in the reference's directory.
  for (auto& run : headline_group("ref", {1, 1.1, 1.2, 1.3}, 2).runs) given[0].runs.push_back(run);
  std::vector<results::GroupNote> notes;
  std::vector<results::Group> groups = results::split_by_threads(given, notes);
  ASSERT_EQ(groups.size(), 4u);  // ref [1 thread], ref [2 threads], other, more
  auto references = results::comparison_references(groups);
  EXPECT_FALSE(references[0]);
  EXPECT_FALSE(references[1]);  // the reference's own parts are not compared
  EXPECT_EQ(references[2], std::optional<std::size_t>(1));
  EXPECT_EQ(references[3], std::optional<std::size_t>(1));
  auto stats =
      results::group_statistics(groups, results::TestPlan{0.05, results::Correction::none});
  for (const auto& figure : stats) {
    EXPECT_FALSE(figure.groups[1].difference);
    ASSERT_TRUE(figure.groups[2].difference);
    EXPECT_EQ(figure.groups[2].difference->reference, 1u);
    if (figure.key.quantity == results::Quantity::seconds) continue;
    // 4 against 4 all above: p = 2/70 < 0.05, where 4 against the lone
    // 1-thread run would have had too few runs.
    EXPECT_EQ(figure.groups[2].difference->verdict, results::Verdict::higher);
  }

  // A second split group: its 2-thread part goes against the reference's
  // 2-thread part; its 4-thread part, having no earlier group of 4
  // threads, is not compared across thread counts.
  std::vector<results::Group> mixed{headline_group("ref", {1, 1.1}, 2),
                                    headline_group("b", {2, 2.1}, 2)};
  for (auto& run : headline_group("b", {3, 3.1}, 4).runs) mixed[1].runs.push_back(run);
  std::vector<results::Group> split = results::split_by_threads(mixed, notes);
  ASSERT_EQ(split.size(), 3u);
  auto mixed_references = results::comparison_references(split);
  EXPECT_EQ(mixed_references[1], std::optional<std::size_t>(0));
  EXPECT_FALSE(mixed_references[2]);
  // Two whole groups of different thread counts are still compared, as asked.
  auto whole = results::comparison_references(
      {headline_group("one", {1}, 1), headline_group("two", {1}, 2)});
  EXPECT_EQ(whole[1], std::optional<std::size_t>(0));
}

}  // namespace

// The ratio's interval is at the level of Holm's first threshold, alpha /
// m over the family (alpha without a correction); times get no ratio.
TEST(GroupStatistics, RatiosAtTheFamilysLevel) {
  const std::vector<double> first{10, 12, 9, 11, 13, 10.5}, other{14, 12.5, 16, 15, 13.5, 17};
  const results::FigureKey keys[] = {
      {results::Test::files_streams, results::Scope::single, -1,
       results::Quantity::files_per_second},
      {results::Test::files_descriptors, results::Scope::single, -1,
       results::Quantity::files_per_second},
      {results::Test::files_streams, results::Scope::single, -1, results::Quantity::seconds}};
  auto group = [&](const std::vector<double>& values) {
    results::Group g{"g", true, {}};
    for (double value : values) {
      results::Run run;
      run.threads = 1;
      for (const results::FigureKey& key : keys)
        run.figures.push_back({key, value, 1, std::nullopt});
      g.runs.push_back(run);
    }
    return g;
  };
  struct Case {
    results::Correction correction;
    double level;
  } cases[] = {{results::Correction::holm, 0.05 / 2}, {results::Correction::none, 0.05}};
  std::optional<double> lows[2];
  for (std::size_t i = 0; i < 2; i++) {
    results::TestPlan plan{0.05, cases[i].correction};
    auto stats = results::group_statistics({group(first), group(other)}, plan);
    ASSERT_EQ(stats.size(), 3u);
    auto expected = results::hodges_lehmann_ratio(first, other, cases[i].level);
    ASSERT_TRUE(expected && expected->low);
    for (const auto& figure : stats) {
      const auto& d = figure.groups[1].difference;
      ASSERT_TRUE(d);
      if (figure.key.quantity == results::Quantity::seconds) {
        EXPECT_FALSE(d->ratio);
        continue;
      }
      ASSERT_TRUE(d->ratio);
      EXPECT_EQ(d->ratio->ratio, expected->ratio);
      EXPECT_EQ(d->ratio->low, expected->low);
      EXPECT_EQ(d->ratio->high, expected->high);
    }
    lows[i] = expected->low;
  }
  // c = 3 at 0.025 and 5 at 0.05: the levels give different intervals.
  EXPECT_LT(*lows[0], *lows[1]);
}
