// The chart is well-formed XML with one bar per group and main figure, bars
// scaled to the values in the report's units, hover values as printed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <set>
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
  int group;
  std::string test;
  std::string scope;
  double height;
  std::string shown;  // the value in its hover text, as written
};

std::vector<Bar> bars_of(const std::string& svg) {
  static const std::regex bar(
      R"re(<rect class="bar" data-group="(\d+)" data-scope="(\w+)" x="[\d.]+" y="[\d.]+" width="[\d.]+" height="([\d.]+)".*<title>.*: (?:median )?(\S+) (files|MB)/sec(?: \(.*\))?</title>)re");
  static const std::regex panel(R"re(<g class="panel" data-test="([\w-]+)">)re");
  std::vector<Bar> bars;
  std::string test;
  std::istringstream lines(svg);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, panel)) test = m[1];
    if (std::regex_search(line, m, bar)) {
      bars.push_back({std::stoi(m[1]), test, m[2], std::stod(m[3]), m[4]});
    }
  }
  return bars;
}

// Every run a group of its own, as when files are given one by one.
std::vector<results::Group> groups_of_one(const std::vector<results::Run>& runs) {
  std::vector<results::Group> groups;
  for (const results::Run& run : runs) groups.push_back({run.source, false, {run}});
  return groups;
}

// The words the report printed before the suffix, as text.
std::set<std::string> printed_words(const std::string& fixture, const std::string& suffix) {
  std::set<std::string> words;
  std::istringstream lines(results_test::read_file(results_test::fixture_path(fixture)));
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find(" " + suffix);
    if (at == std::string::npos) continue;
    std::size_t start = line.rfind(' ', at - 1);
    words.insert(line.substr(start + 1, at - start - 1));
  }
  return words;
}

TEST(Svg, DrawsOneBarPerGroupAndMainFigure) {
  std::vector<results::Run> runs{results_test::load_fixture("run-1-thread.txt").run,
                                 results_test::load_fixture("run-2-threads.txt").run,
                                 results_test::load_fixture("truncated.txt").run};
  runs[0].source = "a<b & \"c\"\n.txt";  // must be escaped in the legend
  std::ostringstream out;
  results::write_svg(out, groups_of_one(runs));
  std::string svg = out.str();
  EXPECT_EQ(xml_problem(svg), "");

  std::vector<Bar> bars = bars_of(svg);
  std::map<int, int> per_group;
  for (const Bar& bar : bars) per_group[bar.group]++;
  // 6 tests x (single, overall); the truncated run stops before the
  // overall byte-wise and bulk figures.
  EXPECT_EQ(per_group, (std::map<int, int>{{1, 12}, {2, 12}, {3, 8}}));
  std::size_t notes = 0;
  for (std::size_t at = svg.find("class=\"missing\""); at != std::string::npos;
       at = svg.find("class=\"missing\"", at + 1)) {
    notes++;
  }
  EXPECT_EQ(notes, 4u);
  EXPECT_EQ(svg.find("class=\"whisker\""), std::string::npos);  // groups of one

  // Within a panel, heights are proportional to the printed values.
  auto find = [&](int group, const std::string& test, const std::string& scope) {
    for (const Bar& bar : bars) {
      if (bar.group == group && bar.test == test && bar.scope == scope) return bar;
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
  }
  // Hover values are the report's own text, not recomputed from the
  // millions of accesses (which differed in the last digit).
  const char* fixtures[] = {"run-1-thread.txt", "run-2-threads.txt", "truncated.txt"};
  for (const Bar& bar : bars) {
    bool files = bar.test.starts_with("files-");
    std::set<std::string> printed =
        printed_words(fixtures[bar.group - 1], files ? "Files/sec." : "MB/sec.");
    EXPECT_EQ(printed.count(bar.shown), 1u) << bar.group << ' ' << bar.test << ' ' << bar.shown;
  }
  EXPECT_NE(svg.find(">MB/sec</text>"), std::string::npos);
  EXPECT_NE(svg.find(">thousand files/sec</text>"), std::string::npos);
}

// A run with one files/sec and one MB/sec figure, single-thread.
results::Run rates_run(double files, double megabytes) {
  results::Run run;
  run.source = "run";
  run.threads = 1;
  run.figures = {
      {{results::Test::files_streams, results::Scope::single, -1,
        results::Quantity::files_per_second},
       files,
       1,
       std::nullopt},
      {{results::Test::bulk_write, results::Scope::single, -1, results::Quantity::bytes_per_second},
       megabytes * 1048576,
       2,
       megabytes}};
  return run;
}

TEST(Svg, DrawsAGroupAtItsMedianWithAWhisker) {
  results::Group group{
      "runs/tmpfs", true, {rates_run(100, 1774), rates_run(300, 1800), rates_run(200, 1700)}};
  std::ostringstream out;
  results::write_svg(out, {group});
  std::string svg = out.str();
  EXPECT_EQ(xml_problem(svg), "");
  EXPECT_NE(svg.find("<title>File handling through streams, single thread, [1] runs/tmpfs: 3 "
                     "runs, 1 thread, n=3: median 200 files/sec (minimum 100, maximum 300)"
                     "</title>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("n=3: median 1774 MB/sec (minimum 1700, maximum 1800)</title>"),
            std::string::npos);

  // The whisker spans minimum to maximum on the axis the bar's median uses.
  static const std::regex bar_re(
      R"re(data-test="files-streams">[\s\S]*?<rect class="bar" data-group="1" data-scope="single" x="[\d.]+" y="([\d.]+)" width="[\d.]+" height="([\d.]+)")re");
  static const std::regex whisker_re(
      R"re(data-test="files-streams">[\s\S]*?<path class="whisker" data-group="1" data-scope="single" d="M[\d.]+ ([\d.]+)V([\d.]+))re");
  std::smatch bar, whisker;
  ASSERT_TRUE(std::regex_search(svg, bar, bar_re));
  ASSERT_TRUE(std::regex_search(svg, whisker, whisker_re));
  double baseline = std::stod(bar[1]) + std::stod(bar[2]);
  double median_height = std::stod(bar[2]);
  EXPECT_NEAR((baseline - std::stod(whisker[1])) / median_height, 100.0 / 200, 0.01);
  EXPECT_NEAR((baseline - std::stod(whisker[2])) / median_height, 300.0 / 200, 0.01);

  // Large rates change the unit instead of abbreviating the numbers.
  EXPECT_NE(svg.find(">GB/sec</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1.732</text>"), std::string::npos);  // 1774 MB/sec in GB/sec
  EXPECT_EQ(svg.find("k</text>"), std::string::npos);
  EXPECT_EQ(svg.find("M</text>"), std::string::npos);
  EXPECT_NE(svg.find("MB = 1048576 bytes"), std::string::npos);
}

// MPI runs: process 0 alone, then the sum of all processes' rates beside
// their aggregate rate, each at its own height; beside a thread run, the
// chart names both kinds and the thread run has no aggregate.
TEST(Svg, DrawsTheAggregateBesideTheSumOfAnMpiRun) {
  const char* fixture = "mpi-run-3-processes.txt";
  std::ostringstream out;
  results::write_svg(out, groups_of_one({results_test::load_fixture(fixture).run}));
  const std::string svg = out.str();
  EXPECT_EQ(xml_problem(svg), "");
  std::map<std::string, int> per_scope;
  for (const Bar& bar : bars_of(svg)) {
    per_scope[bar.scope]++;
    bool files = bar.test.starts_with("files-");
    EXPECT_EQ(printed_words(fixture, files ? "Files/sec." : "MB/sec.").count(bar.shown), 1u)
        << bar.test << ' ' << bar.scope << ' ' << bar.shown;
  }
  EXPECT_EQ(per_scope,
            (std::map<std::string, int>{{"single", 6}, {"overall", 6}, {"aggregate", 6}}));
  for (const char* label :
       {"process 0 alone", "all processes: sum of rates", "all processes: aggregate"}) {
    EXPECT_NE(svg.find(std::string("File handling through streams, ") + label + ", [1]"),
              std::string::npos)
        << label;
  }
  // The bulk write's aggregate (361.667 MB/sec) is drawn below its sum
  // (396.054 MB/sec), in proportion.
  std::map<std::string, double> bulk_write;
  for (const Bar& bar : bars_of(svg)) {
    if (bar.test == "bulk-write") bulk_write[bar.scope] = bar.height;
  }
  EXPECT_NEAR(bulk_write["aggregate"] / bulk_write["overall"], 361.667 / 396.054, 0.01);
  EXPECT_EQ(svg.find("single thread"), std::string::npos);
  EXPECT_NE(svg.find(">all processes: <tspan"), std::string::npos);

  std::ostringstream mixed;
  results::write_svg(mixed, groups_of_one({results_test::load_fixture("run-1-thread.txt").run,
                                           results_test::load_fixture(fixture).run}));
  std::map<std::pair<int, std::string>, int> bars;
  for (const Bar& bar : bars_of(mixed.str())) bars[{bar.group, bar.scope}]++;
  EXPECT_EQ(bars, (std::map<std::pair<int, std::string>, int>{{{1, "single"}, 6},
                                                              {{1, "overall"}, 6},
                                                              {{2, "single"}, 6},
                                                              {{2, "overall"}, 6},
                                                              {{2, "aggregate"}, 6}}));
  EXPECT_NE(mixed.str().find("single thread / process 0 alone, [1]"), std::string::npos);
}

// Every coordinate of the chart: "" when all are finite numbers and no
// size is negative, else the first offending attribute.
std::string geometry_problem(const std::string& svg) {
  static const std::regex attribute(
      R"re(\s(x|y|x1|y1|x2|y2|width|height|d|transform)="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attribute);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1], value = (*it)[2];
    if (value == "100%") continue;
    // Path commands and the rotation's parentheses separate the numbers.
    std::string numbers = name == "transform" && value.rfind("rotate(", 0) == 0
                              ? value.substr(7, value.size() - 8)
                              : value;
    if (name == "d") {
      for (char& c : numbers)
        if (c == 'M' || c == 'V' || c == 'H' || c == 'L' || c == 'Z') c = ' ';
    }
    std::istringstream tokens(numbers);
    for (std::string number; tokens >> number;) {
      char* end = nullptr;
      const double v = std::strtod(number.c_str(), &end);
      if (*end != '\0' || !std::isfinite(v) || ((name == "width" || name == "height") && v < 0))
        return name + "=\"" + value + "\"";
    }
  }
  return "";
}

// Rates no real run prints, alone and beside a sound run: the chart stays
// drawable, leaves each such figure out and names it under the chart.
TEST(Svg, LeavesOutFiguresThatCannotBeDrawn) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double value;  // both the files/sec and the MB/sec figure
    const char* reason;
  } cases[] = {
      {"huge", 1e308, "too large to draw"},
      {"largest", std::numeric_limits<double>::max(), "too large to draw"},
      {"negative", -5, "negative"},
      {"hugely_negative", -1e308, "negative"},
      {"infinite", inf, "infinite"},
      {"not_a_number", std::nan(""), "not a number"},
      {"tiny", 1e-320, nullptr},
      {"zero", 0, nullptr},
  };
  for (const Case& c : cases) {
    for (bool beside_a_sound_run : {false, true}) {
      std::vector<results::Run> runs{rates_run(c.value, c.value)};
      runs[0].source = "bad<run>";
      if (beside_a_sound_run) runs.push_back(rates_run(100, 200));
      const auto groups = groups_of_one(runs);
      std::ostringstream out;
      results::write_svg(out, groups);
      const std::string svg = out.str();
      const std::string what = std::string(c.what) + (beside_a_sound_run ? " beside" : " alone");
      EXPECT_EQ(xml_problem(svg), "") << what;
      EXPECT_EQ(geometry_problem(svg), "") << what;
      const std::vector<std::string> notes = results::undrawable_figures(groups);
      std::size_t shown = 0;
      for (std::size_t at = svg.find("class=\"left-out\""); at != std::string::npos;
           at = svg.find("class=\"left-out\"", at + 1))
        shown++;
      if (c.reason == nullptr) {
        EXPECT_TRUE(notes.empty()) << what;
        EXPECT_EQ(shown, 0u) << what;
        EXPECT_EQ(bars_of(svg).size(), beside_a_sound_run ? 4u : 2u) << what;
        continue;
      }
      ASSERT_EQ(notes.size(), 2u) << what;
      EXPECT_EQ(shown, 2u) << what;
      EXPECT_EQ(notes[0].rfind("File handling through streams, single thread, [1] bad<run>: ", 0),
                0u)
          << notes[0];
      EXPECT_NE(notes[1].find(std::string("MB/sec (") + c.reason + ") is left out of the chart"),
                std::string::npos)
          << notes[1];
      EXPECT_NE(svg.find("[1] bad&lt;run&gt;: "), std::string::npos) << what;
      // Only the sound run keeps its bars; the other group shows n/a.
      EXPECT_EQ(bars_of(svg).size(), beside_a_sound_run ? 2u : 0u) << what;
    }
  }
}

TEST(Svg, TheCheckerCatchesBrokenXml) {
  for (const char* bad :
       {"<?xml version=\"1.0\"?><svg><g></svg>", "<?xml version=\"1.0\"?><a>&b</a>",
        "<?xml version=\"1.0\"?><a x=y></a>", "<?xml version=\"1.0\"?><a>1<2</a>"}) {
    EXPECT_NE(xml_problem(bad), "") << bad;
  }
  for (const char* bad : {"<line y1=\"-inf\"/>", "<rect height=\"-3.0\"/>",
                          "<path d=\"M1 nanV3\"/>", "<text transform=\"rotate(-90 1 inf)\"/>"}) {
    EXPECT_NE(geometry_problem(bad), "") << bad;
  }
  EXPECT_EQ(geometry_problem("<path d=\"M1.5 -2V3H4\"/><text transform=\"rotate(-90 1 2)\"/>"), "");
}

}  // namespace
