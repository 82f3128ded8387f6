// The default table: one row per figure, one column per run, and ratios to
// the first run that hold by arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "results/model/group_statistics.hpp"
#include "results/reading/words.hpp"
#include "results/writing/table_writer.hpp"
#include "support.hpp"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Comparison, RatiosHoldAndMissingFiguresShowAsDashes) {
  std::vector<results::Run> runs{
      results_test::load_fixture("run-1-thread.txt").run,
      results_test::load_fixture(
          "run-2-threads.txt", "results_ulvane_yelb_mac @ UTC time Mon Dec 14 06:06:35 2026\n.txt")
          .run,
      results_test::load_fixture("truncated.txt").run};
  std::ostringstream out;
  results::write_table(out, runs);
  std::vector<std::string> lines = lines_of(out.str());

  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Runs:");
  EXPECT_EQ(lines[1], "  [1] run-1-thread.txt, 1 thread  (run-1-thread.txt)");
  EXPECT_EQ(lines[2],
            "  [2] 2026-12-14 06:06:35 UTC, 2 threads  (results_ulvane_yelb_mac @ UTC time Mon "
            "Dec 14 06:06:35 2026\\n.txt)");
  auto header = results::split_words(lines[5]);
  EXPECT_EQ(header, (std::vector<std::string_view>{"test", "scope", "quantity", "unit", "[1]",
                                                   "[2]", "[3]", "[2]/[1]", "[3]/[1]"}));

  std::set<results::FigureKey> keys;
  for (const auto& run : runs) {
    for (const auto& figure : run.figures) keys.insert(figure.key);
  }
  std::vector<std::string> rows(lines.begin() + 6, lines.end());
  ASSERT_EQ(rows.size(), keys.size());
  int dashes = 0;
  for (const std::string& row : rows) {
    // Numbers are right-aligned, so every row is as wide as the header.
    EXPECT_EQ(row.size(), lines[5].size()) << row;
    auto cells = results::split_words(row);
    if (cells[1] == "thread") cells.erase(cells.begin() + 2);  // "thread 0" is one cell
    ASSERT_EQ(cells.size(), 9u) << row;
    for (int run = 2; run <= 3; run++) {
      std::string value(cells[3 + run]), base(cells[4]), ratio(cells[5 + run]);
      if (value == "-" || base == "-") {
        EXPECT_EQ(ratio, "-") << row;
        dashes++;
        continue;
      }
      double expected = std::stod(value) / std::stod(base);
      EXPECT_NEAR(std::stod(ratio), expected, 5e-4 * expected) << row;
    }
  }
  // Thread 1 rows have no first-run value; the truncated run lacks figures.
  EXPECT_GT(dashes, 0);
}

TEST(Comparison, OneRunHasNoRatioColumns) {
  std::ostringstream out;
  results::write_table(out, {results_test::load_fixture("run-1-thread.txt").run});
  std::vector<std::string> lines = lines_of(out.str());
  EXPECT_EQ(results::split_words(lines.at(3)).size(), 5u);
  EXPECT_EQ(lines.size(), 4u + 36u);
}

// Two runs of 200000 threads each, 800000 figures. Searching every run for
// every key, as the table once did, needs about 1.6 * 10^11 comparisons
// here, far beyond the test's one-minute timeout; sorting once takes a
// second or two. The statistics of the same runs go the same way.
TEST(Comparison, LargeRunsTakeNLogNNotQuadraticTime) {
  constexpr int threads = 200000;
  std::vector<results::Run> runs(2);
  for (results::Run& run : runs) {
    run.threads = threads;
    for (int t = 0; t < threads; t++) {
      for (auto quantity : {results::Quantity::seconds, results::Quantity::files_per_second}) {
        run.figures.push_back(
            {{results::Test::files_streams, results::Scope::thread, t, quantity}, 1.0 + t, t, {}});
      }
    }
  }
  std::ostringstream out;
  results::write_table(out, runs);
  std::string text = out.str();
  // The legend ("Runs:", two runs, a blank line), the header, the rows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 2 * threads);

  std::vector<results::Group> groups{{"a", true, {runs[0]}}, {"b", true, {runs[1]}}};
  auto stats = results::group_statistics(groups, 0.05);
  EXPECT_EQ(stats.size(), 2u * threads);
}

}  // namespace
