// Real comparisons of a directory on disk with one in memory (when
// /dev/shm is a memory file system), one thread each: by whole runs of the
// built benchmark, twice in each, and by blocks within a minute. Each
// checks what a person would after a first real comparison: the order,
// the folders, measured directories left as found, and that the results
// tool reads the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../common/files.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;

TEST(RealComparison, TwoRunsInEachOfTwoDirectories) {
  test_support::TempDir disk("compare-disk", fs::current_path());
  test_support::TempDir memory("compare-memory", test_support::memory_temp_root());
  test_support::TempDir out_parent("compare-out");
  fs::path out = out_parent.path() / "cmp";
  auto result = compare_test::run_compare({"--runs", "2", "--threads", "1", "--out", out.string(),
                                           disk.path().string(), memory.path().string()},
                                          {}, out_parent.path());
  ASSERT_EQ(result.status, 0) << result.err;

  // The run order, from the times the results tool reads in the results
  // files' names: A B B A, all four runs there.
  std::vector<std::pair<fs::path, char>> folders{{out / disk.path().filename(), 'A'},
                                                 {out / memory.path().filename(), 'B'}};
  for (const auto& [folder, letter] : folders) {
    std::vector<std::string> names = compare_test::entries(folder);
    ASSERT_EQ(names.size(), 3u) << folder;
    EXPECT_EQ(names.front(), "environment.json");
  }
  auto figures = compare_test::run_compare(
      {"--json", folders[0].first.string() + "/", folders[1].first.string() + "/"}, {},
      out_parent.path(), {}, RESULTS_TOOL);
  ASSERT_EQ(figures.status, 0) << figures.err;
  std::map<std::string, char> letter_of_file;
  std::map<std::string, std::string> time_of_file;
  for (const nlohmann::json& record : nlohmann::json::parse(figures.out)) {
    // The groups' statistics follow the runs' own figures.
    if (record.contains("statistic") && !record.at("statistic").is_null()) continue;
    const std::string file = record.at("file").get<std::string>();
    ASSERT_TRUE(record.contains("time") && record.at("time").is_string()) << file;
    time_of_file[file] = record.at("time").get<std::string>();
    letter_of_file[file] = file.starts_with(folders[0].first.string() + "/") ? 'A' : 'B';
  }
  ASSERT_EQ(time_of_file.size(), 4u) << figures.out.substr(0, 2000);
  // "YYYY-MM-DDThh:mm:ss" sorts by time; runs of minutes never share a second.
  std::map<std::string, char> by_time;
  for (const auto& [file, time] : time_of_file) by_time[time] = letter_of_file[file];
  ASSERT_EQ(by_time.size(), 4u);
  std::string order;
  for (const auto& [time, letter] : by_time) order += letter;
  EXPECT_EQ(order, "ABBA");
  EXPECT_TRUE(compare_test::entries(disk.path()).empty());
  EXPECT_TRUE(compare_test::entries(memory.path()).empty());

  EXPECT_NE(result.out.find("Holm-corrected verdicts on 12 headline figures"), std::string::npos)
      << result.out;
  EXPECT_EQ(compare_test::count_of(result.out, "too few runs: 6 per group needed"), 12u)
      << result.out;
  auto table =
      compare_test::run_compare({folders[0].first.string() + "/", folders[1].first.string() + "/"},
                                {}, out_parent.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  EXPECT_NE(table.out.find(": 2 runs, 1 thread\n"), std::string::npos) << table.out;
}

// Blocks with a minute's budget: every headline figure gets a ratio, an
// interval and a verdict in about that time, blocks.csv holds every block
// in paired order, and the results tool prints the same rows from OUT.
TEST(RealComparison, BlocksWithinAMinute) {
  test_support::TempDir disk("compare-disk", fs::current_path());
  test_support::TempDir memory("compare-memory", test_support::memory_temp_root());
  test_support::TempDir out_parent("compare-out");
  fs::path out = out_parent.path() / "cmp";
  const auto begin = std::chrono::steady_clock::now();
  auto result = compare_test::run_compare({"--time", "60s", "--threads", "1", "--out", out.string(),
                                           disk.path().string(), memory.path().string()},
                                          {}, out_parent.path());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ASSERT_EQ(result.status, 0) << result.err;
  // The budget bounds the wall time: a round and the clean-up past it at most.
  EXPECT_LT(seconds, 75) << "a 60 s budget";
  EXPECT_TRUE(compare_test::entries(disk.path()).empty());
  EXPECT_TRUE(compare_test::entries(memory.path()).empty());
  const std::string a = disk.path().filename().string(), b = memory.path().filename().string();
  std::vector<std::string> expected{"blocks.csv", "comparison.json", a, b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(compare_test::entries(out), expected);
  for (const std::string& label : {a, b}) {
    std::string environment = test_support::read_file(out / label / "environment.json");
    EXPECT_NE(environment.find("\"banner\": \"ulvane-yelb-compare "), std::string::npos)
        << environment;
  }

  // blocks.csv: its header, then rounds of A B B A and B A A B in turn, one
  // count in a round.
  std::istringstream csv(test_support::read_file(out / "blocks.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "directory,test,scope,round,position,count,seconds,rate,round_seconds");
  std::map<std::string, std::string> order;  // test scope round -> directories in order
  std::map<std::string, std::set<std::string>> counts, walls;
  std::map<std::string, double> timed;
  while (std::getline(csv, line)) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 9u) << line;
    std::string key = fields[1] + " " + fields[2] + " " + fields[3];
    order[key] += fields[0] == a ? 'A' : 'B';
    counts[key].insert(fields[5]);
    // One wall time a round, at least its blocks' timed seconds.
    walls[key].insert(fields[8]);
    timed[key] += std::stod(fields[6]);
  }
  std::set<std::string> figures;
  for (const auto& [key, letters] : order) {
    const int round = std::stoi(key.substr(key.rfind(' ') + 1));
    EXPECT_EQ(letters, round % 2 == 0 ? "ABBA" : "BAAB") << key;
    EXPECT_EQ(counts[key].size(), 1u) << key;
    ASSERT_EQ(walls[key].size(), 1u) << key;
    EXPECT_GE(std::stod(*walls[key].begin()), timed[key]) << key;
    figures.insert(key.substr(0, key.rfind(' ')));
  }
  EXPECT_EQ(figures.size(), 12u);

  // The summary's rows, as the results tool prints them from the files.
  auto again =
      compare_test::run_compare({out.string() + "/"}, {}, out_parent.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(again.status, 0) << again.err;
  // Every line that names the pair, the table's twelve rows and the lines
  // under it (a figure short of the precision, a drift), printed again.
  std::size_t rows = 0;
  std::istringstream summary(result.out);
  while (std::getline(summary, line)) {
    if (line.find("[1] vs [2]") == std::string::npos) continue;
    rows += !line.starts_with("Short of ") && !line.starts_with("Drift: ");
    EXPECT_NE(again.out.find(line), std::string::npos) << line << "\n" << again.out;
  }
  EXPECT_EQ(rows, 12u) << result.out;
}

}  // namespace

namespace {

// --latency at the shortest budget it takes with two directories at the
// default block length: the rate table, then every call's distribution and
// ratios; within the budget; the results tool prints the same bytes from
// OUT, latency.csv included.
TEST(RealComparison, LatencyAtTheShortestBudget) {
  test_support::TempDir disk("compare-disk", fs::current_path());
  test_support::TempDir memory("compare-memory", test_support::memory_temp_root());
  test_support::TempDir out_parent("compare-out");
  fs::path out = out_parent.path() / "cmp";
  const auto begin = std::chrono::steady_clock::now();
  auto result =
      compare_test::run_compare({"--latency", "--time", "77s", "--threads", "1", "--out",
                                 out.string(), disk.path().string(), memory.path().string()},
                                {}, out_parent.path());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(seconds, 92) << "a 77 s budget";
  EXPECT_TRUE(compare_test::entries(disk.path()).empty());
  EXPECT_TRUE(compare_test::entries(memory.path()).empty());
  EXPECT_TRUE(fs::is_regular_file(out / "latency.csv"));
  EXPECT_NE(result.out.find("Latency per call"), std::string::npos) << result.out;
  for (const char* call :
       {" open-output ", " remove ", " open ", " close ", " put-flush ", " write ", " read "}) {
    EXPECT_NE(result.out.find(call), std::string::npos) << call << "\n" << result.out;
  }
  // Every latency figure had its first stage: a p50 ratio for each call.
  EXPECT_GE(compare_test::count_of(result.out, "[1] vs [2]  p50"), 9u) << result.out;
  auto again =
      compare_test::run_compare({out.string() + "/"}, {}, out_parent.path(), {}, RESULTS_TOOL);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, result.out);
}

}  // namespace
