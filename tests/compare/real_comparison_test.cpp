// One real comparison: the built benchmark run twice in a directory on
// disk and twice in one in memory (when /dev/shm is a memory file system),
// one thread each. It checks what a person would after the first real
// comparison: the order, the folders, an empty measured directory, and
// that the results tool reads the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

}  // namespace
