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
    // One run against two or three can never reach 0.05.
    ASSERT_TRUE(figure.groups[1].difference);
    EXPECT_EQ(figure.groups[1].difference->verdict, results::Verdict::too_few_runs);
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
  results::FigureKey bulk_write{results::Test::bulk_write, results::Scope::single, -1,
                                results::Quantity::bytes_per_second};
  for (const auto& figure : stats) {
    const auto& d = figure.groups[1].difference;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->verdict, results::Verdict::too_few_runs);
    EXPECT_EQ(d->runs_needed, 4u);
    if (figure.key != bulk_write) continue;
    EXPECT_EQ(d->test.u, 4);
    EXPECT_NEAR(d->test.p_value, 2.0 / 6, 1e-15);
    double a = figure.groups[0].summary->median, b = figure.groups[1].summary->median;
    EXPECT_DOUBLE_EQ(d->change_percent, 100 * (b - a) / a);
  }
}

}  // namespace
