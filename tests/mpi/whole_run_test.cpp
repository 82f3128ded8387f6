// A whole real run of ulvane-yelb-mpi with 3 processes under mpirun, each
// started as if on a host of its own: its own host name and its own clocks
// (a UTS and a time namespace per process, the clocks hours apart, some
// ahead of process 0's and some behind). It checks every line, every
// figure's arithmetic, that the clock offsets put every aggregate span
// within seconds of the longest span, the files left and the results tool
// reading the file. Run in the optimised build only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#if ULVANE_YELB_READ_BACK_JSON
#include <nlohmann/json.hpp>
#endif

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

// Starts one rank in namespaces of its own: host name nodeR, and monotonic
// and boot-time clocks 10 hours ahead of this machine's for rank 0, 13 for
// rank 1 (3 hours ahead of rank 0) and 7 for rank 2 (3 hours behind).
constexpr const char* own_host_wrapper = R"(#!/bin/sh
rank=${OMPI_COMM_WORLD_RANK:?not started by mpirun}
case $rank in 0) offset=36000 ;; 1) offset=46800 ;; *) offset=25200 ;; esac
exec unshare --uts --time --fork --monotonic "$offset" --boottime "$offset" \
  sh -c 'hostname "$0" && exec "$@"' "node$rank" "$@"
)";

// Why a process cannot have its own host name and clocks here, or empty.
std::string own_namespaces_missing() {
  const int status = std::system(
      "unshare --uts --time --fork --monotonic 3600 --boottime 3600 "
      "sh -c 'hostname probe' >/dev/null 2>&1");
  if (status == 0) return {};
  return "UTS and time namespaces are not available here (unshare --uts --time failed: they need "
         "root, or user namespaces, and Linux 5.6 or later)";
}

// Ranks above 1 also take their paths in the 3-process read-only run.
TEST(MpiFullRun, ThreeHostsWithTheirOwnClocks) {
  SKIP_WITHOUT_MPIRUN();
  if (const std::string why = own_namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  constexpr int processes = 3;
  const std::vector<std::string> hosts{"node0", "node1", "node2"};

  TempDir bin("ulvane-yelb-mpi-wrapper");
  const fs::path wrapper = bin.path() / "own-host";
  std::ofstream(wrapper) << own_host_wrapper;
  ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);

  TempDir dir("ulvane-yelb-mpi-run", test_support::memory_temp_root());
  const mpi_test::JobResult job =
      mpi_test::run_program(dir.path(), processes, wrapper.string(), ULVANE_YELB_MPI_BINARY);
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
  // Every line in order, each rank's host line naming its own host, and
  // every aggregate span within seconds of the longest span of its test,
  // although the clocks are hours apart.
  mpi_test::check_report(console, hosts);
  EXPECT_EQ(std::set<std::string>(hosts.begin(), hosts.end()).size(), hosts.size());

#if ULVANE_YELB_READ_BACK_JSON
  // The results tool reads every figure, under the file's own name, and
  // pairs each rank with its host.
  const std::string tool = ULVANE_YELB_RESULTS_TOOL;
  TempDir capture("ulvane-yelb-mpi-tool");
  const std::string command = "'" + tool + "' --json '" + dir.path().string() + "' >'" +
                              (capture.path() / "out").string() + "' 2>'" +
                              (capture.path() / "err").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(test_support::read_file(capture.path() / "err"), "");
  const auto records = nlohmann::json::parse(test_support::read_file(capture.path() / "out"));
  // 12 baseline, 12 per process, 12 overall and 24 aggregate figures.
  EXPECT_EQ(records.size(), 12u + 12 * processes + 12 + 24);
  std::size_t clock_figures = 0;
  for (const auto& record : records) {
    EXPECT_EQ(record["file"], (dir.path() / results_name).string());
    EXPECT_EQ(record["program"], "ulvane-yelb-mpi");
    EXPECT_EQ(record["processes"], processes);
    if (record["scope"] == "rank") {
      EXPECT_EQ(record["host"], hosts.at(record["rank"].get<std::size_t>()));
    }
    if (record["quantity"] == "clock-uncertainty") clock_figures++;
  }
  EXPECT_EQ(clock_figures, 6u);
#endif
}

}  // namespace
