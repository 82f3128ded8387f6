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
      results_test::blocks_table(results_test::hand_series(), comparison.directories);
  // A ratio of e^400 for one figure: drawn cut at the axis's end.
  for (const blocks::Block& block :
       results_test::blocks_table(results_test::hand_series(200), comparison.directories,
                                  results::Test::bulk_read, results::Scope::overall)) {
    comparison.blocks.push_back(block);
  }
  std::ostringstream out;
  blocks::write_forest_svg(out, comparison);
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
