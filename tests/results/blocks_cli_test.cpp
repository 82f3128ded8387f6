// The built tool given the output folder of a paired-blocks comparison:
// the summary recomputed from the files, the forest plot, and refusals.
// The fixture comes from make_blocks_fixture.py, which also worked out
// the ratios and intervals below (mpmath's Student t, not Boost's).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

void replace_in(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = results_test::read_file(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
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
           "files-streams single files/sec [1] vs [2] 45 1.367 1.287 1.452 higher\n",
           "files-descriptors overall files/sec [1] vs [2] 31 1.778 1.660 1.905 higher\n",
           "bytewise-write overall MB/sec [1] vs [2] 31 1.191 1.085 1.306 higher\n",
           "bytewise-read single MB/sec [1] vs [2] 31 0.976 0.897 1.063 undecided: +-8.8% "
           "reached, about ",
           "bulk-write single MB/sec [1] vs [2] 31 0.785 0.717 0.860 lower\n",
           "bulk-read single MB/sec [1] vs [2] 31 1.016 0.933 1.106 undecided",
           "bulk-read overall MB/sec [1] vs [2] 20 - - - too few rounds (30 needed)\n",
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
  EXPECT_NE(text.find("[2] 1.367 [1.287, 1.452] higher"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST(BlocksCli, RefusesWhatDoesNotApplyAndSpoiledFiles) {
  for (const char* option : {"--csv", "--json", "--stats"}) {
    const results_test::ToolResult result = run_tool({option, fixture_path("blocks-out")});
    EXPECT_EQ(result.status, 2) << option;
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
      << "disk,bulk-read,overall,98,0,10,nan,1\nelsewhere,bulk-read,overall,98,0,10,1,1\n";
  result = run_tool({out.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Stopped by SIGINT"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("blocks.csv:1550: seconds that are not a positive number"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("blocks.csv:1551: a directory the comparison does not name"),
            std::string::npos)
      << result.err;

  // No blocks at all: the summary, and status 1.
  std::ofstream(out / "blocks.csv", std::ios::trunc)
      << "directory,test,scope,round,position,count,seconds,rate\n";
  result = run_tool({out.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("no figure has the 30 rounds an estimate needs"), std::string::npos);
}

}  // namespace
