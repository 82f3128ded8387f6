// The default table: one row per figure, one column per run, and ratios to
// the first run that hold by arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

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

}  // namespace
