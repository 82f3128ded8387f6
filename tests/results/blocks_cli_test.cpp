// The built tool given the output folder of a paired-blocks comparison:
// the summary recomputed from the files, the forest plot, and refusals.
// The fixture comes from make_blocks_fixture.py, which also worked out
// the ratios and intervals below (mpmath's Student t, not Boost's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "blocks_support.hpp"
#include "support.hpp"

namespace {

using results_test::fixture_path;
using results_test::run_tool;

// A copy of the fixture folder to spoil.
std::filesystem::path copy_of_fixture(const results_test::TempDir& dir) {
  const std::filesystem::path out = dir.path() / "OUT";
  std::filesystem::copy(fixture_path("blocks-out"), out, std::filesystem::copy_options::recursive);
  return out;
}

// Changes the first occurrence alone. The assertion names the text it looked for when the file
// lacks it, so a reworded comparison.json shows up here and not as a puzzling result of the tool.
// ASSERT returns from this function only: the calling test is marked failed but runs on.
void replace_in(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = results_test::read_file(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  // The stream is a temporary, closed at the end of this statement, so the tool started next reads
  // the whole file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(BlocksCli, PrintsTheSummaryFromTheFiles) {
  const results_test::ToolResult result = run_tool({fixture_path("blocks-out")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string out = results_test::squeezed(result.out);
  EXPECT_NE(out.find("Groups:\n [1] disk: /srv/disk\n ext4 on /dev/vda1; 2 threads\n"
                     " [2] shm, \"fast\"\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(out.find("The first stage of bulk-write overall took 6.2 s, 1.2 s over its share "
                     "of 5.0 s."),
            std::string::npos)
      << result.out;
  for (const char* row : {
           "files-streams single files/sec [1] vs [2] 60 1.374 1.259 1.498 [2] faster\n",
           "files-descriptors overall files/sec [1] vs [2] 40 1.810 1.690 1.939 [2] faster\n",
           "bytewise-write overall MB/sec [1] vs [2] 40 1.118 1.048 1.193 [2] faster\n",
           "bytewise-read single MB/sec [1] vs [2] 40 0.968 0.893 1.050 undecided: +-8.4% "
           "reached, [2] from 10.7% slower to 5.0% faster, about 21 s more for +-5.0%\n",
           // 43 rounds: the last 3, past two whole first stages, left out.
           "bytewise-read overall MB/sec [1] vs [2] 40 1.035 0.964 1.112 undecided",
           "bulk-write single MB/sec [1] vs [2] 40 0.803 0.740 0.871 [2] slower\n",
           "bulk-read single MB/sec [1] vs [2] 40 1.011 0.928 1.101 undecided",
           "bulk-read overall MB/sec [1] vs [2] 15 - - - too few rounds (20 needed)\n",
       }) {
    EXPECT_NE(out.find(row), std::string::npos) << row << '\n' << result.out;
  }
}

TEST(BlocksCli, DrawsTheForestPlot) {
  results_test::TempDir dir;
  const std::string svg = (dir.path() / "forest.svg").string();
  const results_test::ToolResult result = run_tool({"--svg", svg, fixture_path("blocks-out")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string text = results_test::read_file(svg);
  std::size_t dots = 0;
  for (std::size_t at = text.find("class=\"ratio\""); at != std::string::npos;
       at = text.find("class=\"ratio\"", at + 1)) {
    dots++;
  }
  EXPECT_EQ(dots, 11u);  // every figure but the one with too few rounds
  EXPECT_NE(text.find("[2] too few rounds"), std::string::npos);
  EXPECT_NE(text.find("[2] shm, &quot;fast&quot;"), std::string::npos);
  EXPECT_NE(text.find("[2] 1.374 [1.259, 1.498] [2] faster"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

// --json gives each figure's interval with its parts, for scripts that
// score intervals: the bounds are exp(log_ratio -+ quantile x standard
// error), as the summary prints them.
TEST(BlocksCli, ExportsTheEstimatesAsJson) {
  const results_test::ToolResult result = run_tool({"--json", fixture_path("blocks-out")});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["family"], 12);
  EXPECT_EQ(json["stalls"]["disk"], 0);
  ASSERT_EQ(json["figures"].size(), 11u);  // all but the one with too few rounds
  for (const nlohmann::json& figure : json["figures"]) {
    const double centre = figure["log_ratio"], error = figure["standard_error"],
                 quantile = figure["quantile"];
    EXPECT_EQ(figure["degrees_of_freedom"], 9);
    EXPECT_NEAR(std::log(figure["low"].get<double>()), centre - quantile * error, 1e-12);
    EXPECT_NEAR(std::log(figure["high"].get<double>()), centre + quantile * error, 1e-12);
  }
  const nlohmann::json& first = json["figures"][0];
  EXPECT_EQ(first["test"], "files-streams");
  EXPECT_EQ(first["rounds"], 60);
  EXPECT_EQ(first["verdict"], "higher");
  EXPECT_EQ(first["verdict_words"], "[2] faster");
}

TEST(BlocksCli, RefusesWhatDoesNotApplyAndSpoiledFiles) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--stats"}, {"--stats-csv", "stats.csv"}}) {
    args.push_back(fixture_path("blocks-out"));
    const results_test::ToolResult result = run_tool(args);
    EXPECT_EQ(result.status, 2) << args.front();
    EXPECT_NE(result.err.find("a paired-blocks comparison keeps"), std::string::npos) << result.err;
  }
  results_test::TempDir dir;
  const std::filesystem::path out = copy_of_fixture(dir);
  replace_in(out / "comparison.json", "\"threads\": 2", "\"threads\": -2");
  results_test::ToolResult result = run_tool({out.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("comparison.json: \"threads\" is not a count"), std::string::npos)
      << result.err;

  // A comparison.json spoiled as a hand or a full disk spoils it is named
  // with what is wrong, never read as a folder of results files.
  const std::string good = results_test::read_file(out / "comparison.json");
  struct Spoiled {
    std::string text;
    const char* problem;
  } spoiled[] = {
      {"{}\n", "comparison.json: \"method\" is missing"},
      {good.substr(0, good.size() / 2), "comparison.json: cut short"},
      {std::string(good).replace(good.find("\"alpha\": 0.05"), 13, "\"alpha\": NaN"),
       "comparison.json: not valid JSON: a number that is not finite (NaN)"},
  };
  for (const Spoiled& s : spoiled) {
    std::ofstream(out / "comparison.json", std::ios::trunc) << s.text;
    const results_test::ToolResult told = run_tool({out.string()});
    EXPECT_EQ(told.status, 1) << s.problem;
    EXPECT_EQ(told.out, "") << s.problem;
    EXPECT_NE(told.err.find(s.problem), std::string::npos) << s.problem << '\n' << told.err;
    EXPECT_EQ(told.err.find("results files"), std::string::npos) << told.err;
  }
  std::ofstream(out / "comparison.json", std::ios::trunc) << good;

  // Stopped by a signal, with a spoiled row and a row of another directory.
  replace_in(out / "comparison.json", "\"threads\": -2", "\"threads\": 2");
  replace_in(out / "comparison.json", "\"stopped_signal\": null", "\"stopped_signal\": \"SIGINT\"");
  std::ofstream(out / "blocks.csv", std::ios::app)
      << "disk,bulk-read,overall,98,0,10,nan,1,1\nelsewhere,bulk-read,overall,98,0,10,1,1,1\n";
  result = run_tool({out.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Stopped by SIGINT"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("blocks.csv:1962: seconds that are not a positive number"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("blocks.csv:1963: a directory the comparison does not name"),
            std::string::npos)
      << result.err;

  // No blocks at all: the summary, and status 1.
  std::ofstream(out / "blocks.csv", std::ios::trunc)
      << "directory,test,scope,round,position,count,seconds,rate\n";
  result = run_tool({out.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("no figure has the 20 rounds an estimate needs"), std::string::npos);
}

}  // namespace

namespace {

// A one-directory latency comparison whose latency.csv holds two rows
// written by hand: 15 calls of "open" at 1000 ns and 5 at 3000 ns. Mean
// 1.50 us, median 1.00 us, p90 and above without the 100 calls they
// need, max 3.00 us; the figures without rows said so.
TEST(BlocksCli, PrintsTheLatencyTableWorkedOutByHand) {
  const results_test::ToolResult result = run_tool({fixture_path("latency-out")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("One directory: its latency alone"), std::string::npos) << result.out;
  EXPECT_NE(
      result.out.find("\nfiles-descriptors  single  open  [1]       20  1.50   100%  1.00    -"
                      "    -      -  3.00\n"),
      std::string::npos)
      << result.out;
  std::size_t said = 0;
  for (std::size_t at = result.out.find("\nNot measured: "); at != std::string::npos;
       at = result.out.find("\nNot measured: ", at + 1))
    said++;
  EXPECT_EQ(said, 5u) << result.out;
}

}  // namespace

namespace {

// The latency fixture made a comparison of two directories, b a copy of
// a; its latency.csv is the caller's to write.
std::filesystem::path two_directory_latency_out(const results_test::TempDir& dir) {
  const std::filesystem::path out = dir.path() / "OUT";
  std::filesystem::copy(fixture_path("latency-out"), out, std::filesystem::copy_options::recursive);
  std::filesystem::copy(out / "a", out / "b", std::filesystem::copy_options::recursive);
  replace_in(out / "comparison.json", "\"a\"\n  ]", "\"a\", \"b\"\n  ]");
  replace_in(out / "comparison.json", "\"a\": 0", "\"a\": 0, \"b\": 0");
  return out;
}

// The latency fixture made two directories' (b a copy of a) with one
// figure whose ten batches of 2 rounds give ratios, then latency.csv
// edited as a hand or a hostile writer would: each edit is told, in the
// table, the "No ratios for" line or standard error, and the chart never
// draws a coordinate that is not a number.
TEST(BlocksCli, EditedLatencyRowsAreToldAndNeverWrapOrDrawInfinity) {
  const std::string two_to_63 = "9223372036854775808";
  struct Case {
    const char* name;
    std::string drop;      // rows that begin so are left out of latency.csv
    std::string b_rounds;  // the rounds of b's batches
    std::string extra;     // rows added at the end
    std::string out_has;
    std::string err_has;
  } cases[] = {
      {"whole", "", "2", "", "files-descriptors  single  open  [1] vs [2]  p50      20  1.000", ""},
      {"a batch missing in b", "b,files-descriptors,single,open,3,", "2", "",
       "No ratios for files-descriptors single: batch 3 is missing in [2].\n", ""},
      {"rows of one batch of b disagreeing on its rounds", "b,files-descriptors,single,open,3,",
       "2",
       "b,files-descriptors,single,open,3,2,506,1000,1004,30,30000\n"
       "b,files-descriptors,single,open,3,3,507,1004,1008,30,30150\n",
       "No ratios for files-descriptors single: the rows of batch 3 in [2] disagree on its "
       "rounds.\n",
       ""},
      {"b's rounds other than a's", "", "4", "",
       "No ratios for files-descriptors single: the batches' rounds differ between directories "
       "(batch 0).\n",
       ""},
      {"counts that wrap", "", "2",
       "a,files-descriptors,single,close,0,2,0,0,1," + two_to_63 +
           ",0\na,files-descriptors,single,close,1,2,0,0,1," + two_to_63 + ",0\n",
       "close  [1]    " + two_to_63 + "  ",
       "latency.csv:23: a count that would carry the file's calls past 2^64 - 1"},
      {"sums that wrap", "", "2",
       "a,files-descriptors,single,close,0,2,3968,137438953472,,1," + two_to_63 +
           "\na,files-descriptors,single,close,1,2,3968,137438953472,,1," + two_to_63 + "\n",
       "\n1 calls took 137 s or more",
       "latency.csv:23: a sum that would carry its call's nanoseconds in its directory past "
       "2^64 - 1"},
      {"calls of 0 ns", "", "2", "",
       "close  [1]    50000     0   0.0%     0     0    0      0     0\n", ""},
      {"calls of 0 ns", "", "2", "",
       "No ratio for files-descriptors single close [1] vs [2] p50: a batch's percentile is 0 "
       "ns, which has no ratio.\n",
       ""},
  };
  for (const Case& c : cases) {
    results_test::TempDir dir;
    const std::filesystem::path out = two_directory_latency_out(dir);
    std::ostringstream rows;
    rows << "directory,test,scope,call,batch,rounds,bucket,low_ns,high_ns,count,sum_ns\n";
    for (const char* d : {"a", "b"}) {
      const std::string rounds = std::string(d) == "b" ? c.b_rounds : "2";
      for (int batch = 0; batch < 10; batch++) {
        const std::string head =
            std::string(d) + ",files-descriptors,single,open," + std::to_string(batch) + ",";
        if (!c.drop.empty() && head == c.drop) continue;
        rows << head << rounds << ",506,1000,1004,60,60000\n";
        // Calls of 0 ns, in bucket 0, which the scheme allows.
        if (std::string(c.name) == "calls of 0 ns")
          rows << std::string(d) << ",files-descriptors,single,close," << batch << "," << rounds
               << ",0,0,1,5000,0\n";
      }
    }
    rows << c.extra;
    std::ofstream(out / "latency.csv", std::ios::trunc) << rows.str();
    const std::string svg = (dir.path() / "latency.svg").string();
    const results_test::ToolResult result = run_tool({"--svg", svg, out.string()});
    // Status 1: the fixture has no rate figure to estimate.
    EXPECT_EQ(result.status, 1) << c.name << '\n' << result.err;
    EXPECT_NE(result.out.find(c.out_has), std::string::npos) << c.name << '\n' << result.out;
    EXPECT_NE(result.err.find(c.err_has), std::string::npos) << c.name << '\n' << result.err;
    if (c.err_has.empty()) {
      EXPECT_EQ(result.err.find("latency.csv"), std::string::npos) << c.name << '\n' << result.err;
    }
    const std::string drawn = results_test::read_file(svg);
    EXPECT_NE(drawn.find("<polyline"), std::string::npos) << c.name;
    EXPECT_EQ(drawn.find("inf"), std::string::npos) << c.name;
    EXPECT_EQ(drawn.find("nan"), std::string::npos) << c.name;
  }
}

// --csv on a comparison's folder: the estimates of --json, one record a
// line with the header's fields, every number the same double as the
// JSON's (inf or nan where JSON has null), and the same exit status. The
// rate fixture has a label with a comma and quotes; in the latency
// folder b's opens are slower in every other batch, so their ratio has
// an interval, and its closes are a's, the same in every batch.
TEST(BlocksCli, ExportsTheEstimatesAsCsv) {
  results_test::TempDir dir;
  const std::filesystem::path latency = two_directory_latency_out(dir);
  std::ostringstream rows;
  rows << "directory,test,scope,call,batch,rounds,bucket,low_ns,high_ns,count,sum_ns\n";
  for (int batch = 0; batch < 10; batch++) {
    const std::string open = ",files-descriptors,single,open," + std::to_string(batch) + ",2,";
    const std::string close = ",files-descriptors,single,close," + std::to_string(batch) + ",2,";
    rows << 'a' << open << "506,1000,1004,60,60000\n"
         << 'b' << open << (batch % 2 ? "506,1000,1004,60,60000\n" : "520,1088,1096,60,65520\n");
    for (char d : {'a', 'b'}) rows << d << close << "506,1000,1004,60,60000\n";
  }
  std::ofstream(latency / "latency.csv", std::ios::trunc) << rows.str();

  struct Case {
    std::string out;
    std::size_t rates, ratios;
  } cases[] = {{fixture_path("blocks-out"), 11, 0}, {latency.string(), 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const results_test::ToolResult csv = run_tool({"--csv", c.out});
    const results_test::ToolResult json = run_tool({"--json", c.out});
    EXPECT_EQ(csv.status, json.status) << csv.err;
    EXPECT_EQ(csv.err, json.err);
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    std::vector<nlohmann::json> entries(parsed["figures"].begin(), parsed["figures"].end());
    if (parsed.contains("latency")) {
      entries.insert(entries.end(), parsed["latency"].begin(), parsed["latency"].end());
    }
    ASSERT_EQ(entries.size(), c.rates + c.ratios);

    std::istringstream lines(csv.out);
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(lines, line);) {
      const auto parsed_line = results_test::parse_csv(line + '\n');
      ASSERT_EQ(parsed_line.size(), 1u) << line;
      records.push_back(parsed_line[0]);
      ASSERT_EQ(records.back().size(), records.front().size()) << line;
    }
    ASSERT_EQ(records.size(), entries.size() + 1);
    const std::vector<std::string>& header = records[0];
    const auto field = [&](const std::vector<std::string>& record, const std::string& name) {
      const auto at = std::find(header.begin(), header.end(), name);
      EXPECT_NE(at, header.end()) << name;
      return at == header.end() ? std::string()
                                : record[static_cast<std::size_t>(at - header.begin())];
    };
    for (std::size_t i = 0; i < entries.size(); i++) {
      const std::vector<std::string>& r = records[i + 1];
      const nlohmann::json& e = entries[i];
      const bool rate = i < c.rates;
      EXPECT_EQ(field(r, "kind"), rate ? "rate" : "latency");
      EXPECT_EQ(field(r, "family"),
                std::to_string(parsed[rate ? "family" : "latency_family"].get<int>()));
      for (const char* text : {"test", "scope", "call", "percentile", "verdict"}) {
        EXPECT_EQ(field(r, text), e.value(text, "")) << text;
      }
      for (const char* label : {"directory", "reference"}) {
        EXPECT_EQ(results_test::recovered_text(field(r, label)), e[label].get<std::string>());
      }
      for (const char* count : {"rounds", "degrees_of_freedom"}) {
        EXPECT_EQ(field(r, count), std::to_string(e[count].get<int>())) << count;
      }
      for (const char* number :
           {"ratio", "low", "high", "log_ratio", "standard_error", "quantile"}) {
        const std::string text = field(r, number);
        if (e[number].is_null()) {
          EXPECT_TRUE(text == "inf" || text == "-inf" || text == "nan") << number << ' ' << text;
        } else {
          EXPECT_EQ(std::strtod(text.c_str(), nullptr), e[number].get<double>()) << number;
        }
      }
      if (rate) {
        EXPECT_EQ(field(r, "identical_batches"), "");
        EXPECT_EQ(field(r, "stalls"), std::to_string(e["stalls"][e["directory"]].get<int>()));
        EXPECT_EQ(field(r, "reference_stalls"),
                  std::to_string(e["stalls"][e["reference"]].get<int>()));
      } else {
        EXPECT_EQ(field(r, "identical_batches"), e["identical_batches"] ? "true" : "false");
        EXPECT_EQ(field(r, "stalls"), "");
      }
    }
  }
}

}  // namespace
