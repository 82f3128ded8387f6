// The forest plot of three directories with a margin, a hostile label and
// a figure too extreme for the axis: everything escaped, every coordinate
// a finite number, the margin's band drawn.
#include "results/writing/forest_svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "blocks_support.hpp"

namespace {

namespace blocks = results::blocks;

TEST(ForestSvg, ThreeDirectoriesWithAMarginAndAnExtremeFigure) {
  blocks::BlocksComparison comparison;
  comparison.directories = {"ref", "<b>&amp;\x1b", "third"};
  comparison.settings.margin_percent = 10;
  comparison.blocks =
      results_test::blocks_table(results_test::hand_series(0, 3), comparison.directories);
  // A ratio of e^400 for one figure: drawn cut at the axis's end.
  for (const blocks::Block& block :
       results_test::blocks_table(results_test::hand_series(200, 3), comparison.directories,
                                  results::Test::bulk_read, results::Scope::overall)) {
    comparison.blocks.push_back(block);
  }
  std::ostringstream out;
  blocks::write_forest_svg(out, comparison, blocks::analyse(comparison));
  const std::string svg = out.str();
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(svg.find('\x1b'), std::string::npos);
  EXPECT_NE(svg.find("[2] &lt;b&gt;&amp;amp;\\x1B"), std::string::npos) << svg.substr(0, 2000);
  EXPECT_NE(svg.find("class=\"margin\""), std::string::npos);
  EXPECT_NE(svg.find("Grey band: within +-10% (equal)."), std::string::npos);
  EXPECT_NE(svg.find("all 24 intervals"), std::string::npos);
  // Two figures, two directories each.
  std::size_t dots = 0;
  for (std::size_t at = svg.find("class=\"ratio\""); at != std::string::npos;
       at = svg.find("class=\"ratio\"", at + 1)) {
    dots++;
  }
  EXPECT_EQ(dots, 4u);
  EXPECT_NE(svg.find("stroke-dasharray=\"6 2\""), std::string::npos);  // the cut interval
  // Each bar's ends bound its dot, and a dot of a faster directory lies
  // right of the no-change line, a slower one's left of it.
  const std::smatch no_change = [&] {
    std::smatch m;
    std::regex_search(svg, m, std::regex("class=\"no-change\" x1=\"([0-9.]+)\""));
    return m;
  }();
  ASSERT_FALSE(no_change.empty());
  const double one = std::stod(no_change[1]);
  const std::regex drawn(
      "<line class=\"interval\" x1=\"([0-9.]+)\" y1=\"[0-9.]+\" x2=\"([0-9.]+)\"[^\n]*\n"
      "<circle class=\"ratio\" cx=\"([0-9.]+)\"[^>]*><title>([^<]*)</title>");
  std::size_t bars = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), drawn); it != std::sregex_iterator();
       ++it, ++bars) {
    const double low = std::stod((*it)[1]), high = std::stod((*it)[2]), dot = std::stod((*it)[3]);
    const std::string words = (*it)[4];
    EXPECT_LE(low, dot) << words;
    EXPECT_LE(dot, high) << words;
    if (words.ends_with("faster")) {
      EXPECT_GT(dot, one) << words;
    }
    if (words.ends_with("slower")) {
      EXPECT_LT(dot, one) << words;
    }
  }
  EXPECT_EQ(bars, 4u);
  const std::regex number(" (x|y|x1|x2|y1|y2|cx|cy|width|height)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), number); it != std::sregex_iterator();
       ++it) {
    const std::string value = (*it)[2];
    if (value.back() == '%') continue;
    const double parsed = std::stod(value);
    EXPECT_TRUE(std::isfinite(parsed) && std::abs(parsed) < 1e5) << (*it)[0];
  }
}

}  // namespace
