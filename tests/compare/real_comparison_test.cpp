// One real comparison: the built benchmark run twice in a directory on
// disk and twice in one in memory (when /dev/shm is a memory file system),
// one thread each. It checks what a person would after the first real
// comparison: the order, the folders, an empty measured directory, and
// that the results tool reads the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

  // The run order, from the results files' times: A B B A.
  std::map<std::string, char> by_time;
  std::vector<std::pair<fs::path, char>> folders{{out / disk.path().filename(), 'A'},
                                                 {out / memory.path().filename(), 'B'}};
  for (const auto& [folder, letter] : folders) {
    std::vector<std::string> names = compare_test::entries(folder);
    ASSERT_EQ(names.size(), 3u) << folder;
    EXPECT_EQ(names.front(), "environment.json");
    for (std::size_t i = 1; i < names.size(); i++)
      by_time[names[i].substr(names[i].find(" time "))] = letter;
  }
  std::string order;
  for (const auto& [time, letter] : by_time) order += letter;
  // asctime's names sort by time within one day, which a 6-minute test
  // crosses only at midnight.
  EXPECT_TRUE(order == "ABBA" || by_time.size() < 4) << order;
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
