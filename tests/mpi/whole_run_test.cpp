// A whole real run of ulvane-yelb-mpi with 2 processes under mpirun on this
// machine: every line, every figure's arithmetic, the hosts, the files left
// and the results tool reading the file. Run in the optimised build only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../e2e/harness.hpp"
#include "mpi_job.hpp"
#include "report_checks.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

constexpr const char* results_prefix = "results_ulvane_yelb_mpi @ ";

bool all_fill_bytes(const std::string& data) {
  return std::all_of(data.begin(), data.end(), [](char c) { return c == 0x0B; });
}

// Ranks above 1 take the same paths in the 3-process read-only run.
TEST(MpiFullRun, TwoProcesses) {
  SKIP_WITHOUT_MPIRUN();
  constexpr int processes = 2;
  TempDir dir("ulvane-yelb-mpi-run", test_support::memory_temp_root());
  const mpi_test::JobResult job = mpi_test::run_job(dir.path(), processes);
  EXPECT_EQ(job.exit_status, 0) << job.err;
  EXPECT_EQ(job.err, "");

  // The files left: the results file and two files per process.
  std::vector<std::string> names = e2e::file_names(dir.path());
  ASSERT_EQ(names.size(), 1u + 2 * processes);
  const std::string results_name = names.back();
  ASSERT_TRUE(results_name.starts_with(results_prefix) && results_name.ends_with("\n.txt"))
      << results_name;
  for (int r = 0; r < processes; r++) {
    const std::string stem = "data-x86-64-Linux-rank-" + std::to_string(r);
    for (const std::string& name : {stem, stem + ".tmp"}) {
      ASSERT_TRUE(fs::exists(dir.path() / name)) << name;
      const std::string data = test_support::read_file(dir.path() / name);
      EXPECT_EQ(data.size(), 8388608u) << name;
      EXPECT_TRUE(all_fill_bytes(data)) << name;
    }
  }

  // The console is the file's report, then where it was saved (the name's
  // newline splits that line).
  std::vector<std::string> console = e2e::split_lines(job.out);
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console.back(), ".txt");
  console.pop_back();
  const std::string name_line = results_name.substr(0, results_name.size() - 5);
  EXPECT_EQ(console.back(), "Results have been saved in a file and you can find it at: " +
                                (dir.path() / name_line).string());
  console.pop_back();
  const std::string file_text = test_support::read_file(dir.path() / results_name);
  EXPECT_EQ(e2e::split_lines(file_text), console);
  EXPECT_TRUE(file_text.ends_with("\n"));
  const std::string host = mpi_test::this_host();
  mpi_test::check_report(console, std::vector<std::string>(processes, host));

  // The results tool reads every figure, under the file's own name.
  const std::string tool = ULVANE_YELB_RESULTS_TOOL;
  if (tool.empty()) return;
  TempDir capture("ulvane-yelb-mpi-tool");
  const std::string command = "'" + tool + "' --csv '" + dir.path().string() + "' >'" +
                              (capture.path() / "out").string() + "' 2>'" +
                              (capture.path() / "err").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(test_support::read_file(capture.path() / "err"), "");
  const std::string csv = test_support::read_file(capture.path() / "out");
  // 12 baseline, 12 per process, 12 overall and 24 aggregate figures,
  // each record starting with the file's name (its newline quoted).
  std::size_t records = 0;
  for (std::size_t at = 0; (at = csv.find(".txt\",", at)) != std::string::npos; at++) records++;
  EXPECT_EQ(records, 12u + 12 * processes + 12 + 24) << csv;
  EXPECT_NE(csv.find(",rank,1,"), std::string::npos);
  EXPECT_NE(csv.find(",aggregate,,"), std::string::npos);
}

}  // namespace
