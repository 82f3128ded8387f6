// The chart is well-formed XML with one bar per run and main figure, bars
// scaled to the values in the report's units.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "results/writing/svg_writer.hpp"
#include "support.hpp"

namespace {

// Well-formedness as far as this writer can go wrong: balanced tags, quoted
// attributes, known entities, no stray '<' or '&', no control characters.
std::string xml_problem(const std::string& xml) {
  std::vector<std::string> open;
  std::size_t i = xml.find("?>");
  if (xml.rfind("<?xml ", 0) != 0 || i == std::string::npos) return "no XML declaration";
  static const std::regex tag(R"(<(/?)([A-Za-z][\w-]*)((?:\s+[\w:-]+="[^"<&]*")*)\s*(/?)>)");
  static const std::regex entity(R"(&(amp|lt|gt|quot|apos);)");
  for (i += 2; i < xml.size();) {
    char c = xml[i];
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') {
      return "control character";
    }
    if (c == '&') {
      std::smatch m;
      std::string rest = xml.substr(i, 8);
      if (!std::regex_search(rest, m, entity) || m.position(0) != 0) return "bad entity";
      i += m.length(0);
    } else if (c == '<') {
      std::smatch m;
      std::string rest = xml.substr(i, xml.find('>', i) + 1 - i);
      if (!std::regex_match(rest, m, tag)) return "bad tag " + rest;
      if (m[1] == "/") {
        if (open.empty() || open.back() != m[2]) return "unbalanced </" + m[2].str() + ">";
        open.pop_back();
      } else if (m[4] != "/") {
        open.push_back(m[2]);
      }
      i += rest.size();
    } else if (c == '>') {
      return "stray >";
    } else {
      i++;
    }
  }
  return open.empty() ? "" : "unclosed <" + open.back() + ">";
}

struct Bar {
  int run;
  std::string test;
  std::string scope;
  double height;
  double shown;  // the value in its tooltip
};

std::vector<Bar> bars_of(const std::string& svg) {
  static const std::regex bar(
      R"re(<rect class="bar" data-run="(\d+)" data-scope="(\w+)" x="[\d.]+" y="[\d.]+" width="[\d.]+" height="([\d.]+)".*<title>.*: (\S+) (files|MB)/sec</title>)re");
  static const std::regex panel(R"re(<g class="panel" data-test="([\w-]+)">)re");
  std::vector<Bar> bars;
  std::string test;
  std::istringstream lines(svg);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, panel)) test = m[1];
    if (std::regex_search(line, m, bar)) {
      bars.push_back({std::stoi(m[1]), test, m[2], std::stod(m[3]), std::stod(m[4])});
    }
  }
  return bars;
}

TEST(Svg, DrawsOneBarPerRunAndMainFigure) {
  std::vector<results::Run> runs{results_test::load_fixture("run-1-thread.txt").run,
                                 results_test::load_fixture("run-2-threads.txt").run,
                                 results_test::load_fixture("truncated.txt").run};
  runs[0].source = "a<b & \"c\"\n.txt";  // must be escaped in the legend
  std::ostringstream out;
  results::write_svg(out, runs);
  std::string svg = out.str();
  EXPECT_EQ(xml_problem(svg), "");

  std::vector<Bar> bars = bars_of(svg);
  std::map<int, int> per_run;
  for (const Bar& bar : bars) per_run[bar.run]++;
  // 6 tests x (single, overall); the truncated run stops before the
  // overall byte-wise and bulk figures.
  EXPECT_EQ(per_run, (std::map<int, int>{{1, 12}, {2, 12}, {3, 8}}));
  std::size_t notes = 0;
  for (std::size_t at = svg.find("class=\"missing\""); at != std::string::npos;
       at = svg.find("class=\"missing\"", at + 1)) {
    notes++;
  }
  EXPECT_EQ(notes, 4u);

  // Within a panel, heights are proportional to the printed values, which
  // the tooltips show in the report's units.
  auto find = [&](int run, const std::string& test, const std::string& scope) {
    for (const Bar& bar : bars) {
      if (bar.run == run && bar.test == test && bar.scope == scope) return bar;
    }
    return Bar{};
  };
  struct Case {
    const char* test;
    const char* scope;
    double run1, run2;  // as printed: files/sec or MB/sec
  } cases[] = {{"files-streams", "single", 54052.3, 49386.9},
               {"files-descriptors", "overall", 63828.3, 99091.8},
               {"bytewise-read", "overall", 57.284, 138.555},
               {"bulk-write", "single", 387.273, 397.402}};
  for (const Case& c : cases) {
    Bar one = find(1, c.test, c.scope), two = find(2, c.test, c.scope);
    EXPECT_NEAR(two.height / one.height, c.run2 / c.run1, 0.01) << c.test << ' ' << c.scope;
    EXPECT_NEAR(one.shown, c.run1, 1e-5 * c.run1) << c.test << ' ' << c.scope;
    EXPECT_NEAR(two.shown, c.run2, 1e-5 * c.run2) << c.test << ' ' << c.scope;
  }
  EXPECT_NE(svg.find(">MB/sec</text>"), std::string::npos);
  EXPECT_NE(svg.find(">files/sec</text>"), std::string::npos);
}

TEST(Svg, TheCheckerCatchesBrokenXml) {
  for (const char* bad :
       {"<?xml version=\"1.0\"?><svg><g></svg>", "<?xml version=\"1.0\"?><a>&b</a>",
        "<?xml version=\"1.0\"?><a x=y></a>", "<?xml version=\"1.0\"?><a>1<2</a>"}) {
    EXPECT_NE(xml_problem(bad), "") << bad;
  }
}

}  // namespace
