// ulvane-yelb-mpi --compare under mpirun on this machine with 3 processes:
// a whole comparison of two fresh directories (its summary, its files, the
// results tool printing the same summary, nothing left behind), a process
// that does not see a directory at the same path as process 0 (a tmpfs
// mounted over it in that process's own mount namespace), and usage errors,
// told once. Run in the optimised build only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../e2e/harness.hpp"
#include "mpi_job.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

constexpr int processes = 3;
constexpr const char* program_prefix = "ulvane-yelb-mpi: ";
constexpr const char* clients_header =
    "directory,test,scope,round,position,count,seconds,rate,round_seconds,rate_sum,last_rank,"
    "slowest_to_median,clock_uncertainty";

// The program's own lines on standard error; mpirun adds its notices when
// a process ends with a non-zero status.
std::vector<std::string> own_lines(const std::string& err) {
  std::vector<std::string> own;
  for (const std::string& line : e2e::split_lines(err))
    if (line.starts_with(program_prefix)) own.push_back(line);
  return own;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// Two empty directories to compare and a place for OUT, in a fresh
// directory of a memory file system where there is one.
struct Directories {
  TempDir root{"ulvane-yelb-mpi-compare", test_support::memory_temp_root()};
  fs::path a = root.path() / "a";
  fs::path b = root.path() / "b";
  fs::path out = root.path() / "out";
  Directories() {
    fs::create_directory(a);
    fs::create_directory(b);
  }
};

// The comparison's command line, the directories relative to the job's
// working directory as a user would give them.
std::vector<std::string> compare_words(const std::vector<std::string>& options) {
  std::vector<std::string> words{ULVANE_YELB_MPI_BINARY, "--compare"};
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

struct Captured {
  int status = -1;
  std::string out, err;
};

Captured run_results_tool(const fs::path& out_folder) {
  TempDir capture("ulvane-yelb-mpi-compare-tool");
  const fs::path out = capture.path() / "out";
  const fs::path err = capture.path() / "err";
  const std::string command = "'" + std::string(ULVANE_YELB_RESULTS_TOOL) + "' '" +
                              out_folder.string() + "/' >'" + out.string() + "' 2>'" +
                              err.string() + "'";
  const int status = std::system(command.c_str());
  return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          test_support::read_file(out), test_support::read_file(err)};
}

// Every rate figure, in the order they are measured and listed.
std::vector<std::pair<std::string, std::string>> figures_in_order() {
  std::vector<std::pair<std::string, std::string>> figures;
  for (const char* test : {"files-streams", "files-descriptors", "bytewise-write", "bytewise-read",
                           "bulk-write", "bulk-read"}) {
    for (const char* scope : {"one-client", "all-clients"}) figures.emplace_back(test, scope);
  }
  return figures;
}

// The summary table's rows: test and scope of each line from the heading
// line to the first blank or note line.
std::vector<std::pair<std::string, std::string>> table_rows(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> rows;
  bool in_table = false;
  for (const std::string& line : e2e::split_lines(out)) {
    std::istringstream words(line);
    std::string test, scope;
    words >> test >> scope;
    if (!in_table) {
      in_table = test == "test" && scope == "scope";
      continue;
    }
    if (line.empty() || line.find("[1] vs [2]") == std::string::npos) break;
    rows.emplace_back(test, scope);
  }
  return rows;
}

TEST(MpiCompare, ThreeProcessesCompareTwoDirectories) {
  SKIP_WITHOUT_MPIRUN();
  Directories dirs;
  const std::string host = mpi_test::this_host();
  const mpi_test::JobResult job = mpi_test::run_words(
      dirs.root.path(), processes,
      compare_words({"--time", "25s", "--block-seconds", "0.01", "--out", "out", "a", "b"}));
  ASSERT_EQ(job.exit_status, 0) << job.err;
  // A comparison that measured everything has nothing to warn of.
  EXPECT_EQ(own_lines(job.err), std::vector<std::string>{}) << job.err;

  // The summary: the job named in its heading, then every figure in order.
  std::string flowing = job.out;
  for (char& c : flowing)
    if (c == '\n') c = ' ';
  EXPECT_NE(flowing.find("3 processes on 1 host"), std::string::npos) << job.out;
  EXPECT_NE(job.out.find("[1] a: " + dirs.a.string() + "\n"), std::string::npos) << job.out;
  EXPECT_NE(job.out.find("[2] b: " + dirs.b.string() + "\n"), std::string::npos) << job.out;
  EXPECT_EQ(table_rows(job.out), figures_in_order()) << job.out;

  // blocks.csv: the clients' header; process 0's blocks with nothing of
  // the others', every all-clients block naming one of the job's
  // processes as the last to end, its aggregate every process's count over
  // the window and the sum of the rates no less.
  const std::vector<std::string> lines =
      e2e::split_lines(test_support::read_file(dirs.out / "blocks.csv"));
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], clients_header);
  std::set<std::pair<std::string, std::string>> figures_seen;
  std::set<int> last_ranks;
  for (std::size_t i = 1; i < lines.size(); i++) {
    const std::vector<std::string> f = fields_of(lines[i]);
    ASSERT_EQ(f.size(), 13u) << lines[i];
    EXPECT_TRUE(f[0] == "a" || f[0] == "b") << lines[i];
    figures_seen.emplace(f[1], f[2]);
    const double count = std::stod(f[5]);
    const double seconds = std::stod(f[6]);
    const double rate = std::stod(f[7]);
    if (f[2] == "one-client") {
      EXPECT_NEAR(rate, count / seconds, 1e-9 * rate) << lines[i];
      EXPECT_EQ((std::array<std::string, 4>{f[9], f[10], f[11], f[12]}),
                (std::array<std::string, 4>{"0", "-1", "0", "0"}))
          << lines[i];
      continue;
    }
    ASSERT_EQ(f[2], "all-clients") << lines[i];
    EXPECT_NEAR(rate, processes * count / seconds, 1e-9 * rate) << lines[i];
    EXPECT_GE(std::stod(f[9]), rate * (1 - 1e-9)) << lines[i];
    const int last = std::stoi(f[10]);
    EXPECT_TRUE(last >= 0 && last < processes) << lines[i];
    last_ranks.insert(last);
    EXPECT_GE(std::stod(f[11]), 1) << lines[i];
    EXPECT_GE(std::stod(f[12]), 0) << lines[i];
  }
  const std::vector<std::pair<std::string, std::string>> every = figures_in_order();
  EXPECT_EQ(figures_seen, std::set(every.begin(), every.end()));
  EXPECT_FALSE(last_ranks.empty());

  // comparison.json: the job's processes and each one's host.
  const nlohmann::json comparison =
      nlohmann::json::parse(test_support::read_file(dirs.out / "comparison.json"));
  EXPECT_EQ(comparison["method"], "blocks");
  EXPECT_EQ(comparison["processes"], processes);
  EXPECT_EQ(comparison["hosts"], nlohmann::json(std::vector<std::string>(processes, host)));
  EXPECT_EQ(comparison["threads"], 1);
  EXPECT_EQ(comparison["directories"], nlohmann::json({"a", "b"}));
  EXPECT_EQ(comparison["unfinished"], nlohmann::json::array());
  EXPECT_EQ(comparison["stopped_signal"], nullptr);

  // Each directory's environment, where process 0 measured it.
  for (const auto& [label, path] : {std::pair{"a", dirs.a}, std::pair{"b", dirs.b}}) {
    const fs::path file = dirs.out / label / "environment.json";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const nlohmann::json environment = nlohmann::json::parse(test_support::read_file(file));
    EXPECT_EQ(environment["directory"], path.string()) << file;
    EXPECT_EQ(environment["threads"], 1) << file;
  }

  // The results tool prints the same summary from the files, byte for
  // byte, with no row of them left out.
  const Captured tool = run_results_tool(dirs.out);
  EXPECT_EQ(tool.status, 0) << tool.err;
  EXPECT_EQ(tool.err, "");
  EXPECT_EQ(tool.out, job.out);

  // Every process's work subdirectories are gone.
  EXPECT_TRUE(fs::is_empty(dirs.a));
  EXPECT_TRUE(fs::is_empty(dirs.b));
}

// Starts the process of the rank given first in a mount namespace of its
// own with a tmpfs over the directory given second, so that it sees
// another file system at that path, and every other process as it is.
constexpr const char* other_directory_wrapper = R"(#!/bin/sh
covered_rank=$1
covered=$2
shift 2
rank=${OMPI_COMM_WORLD_RANK:?not started by mpirun}
[ "$rank" = "$covered_rank" ] || exec "$@"
exec unshare -m --propagation private sh -c \
  'mount -t tmpfs ulvane-yelb-mpi-test "$0" || exit 97; exec "$@"' "$covered" "$@"
)";

// A process that sees another directory at a directory's path: nothing
// is measured, the refusal names that process, its host and the
// directory, and nothing is left behind.
TEST(MpiCompare, AProcessThatSeesAnotherDirectoryIsRefused) {
  SKIP_WITHOUT_MPIRUN();
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs over the directory needs root";
  if (!e2e::can_mount_tmpfs()) GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
  TempDir bin("ulvane-yelb-mpi-wrapper");
  const fs::path wrapper = bin.path() / "other-directory";
  std::ofstream(wrapper) << other_directory_wrapper;
  ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);

  struct Case {
    int rank;           // the process that sees another directory
    const char* label;  // at this directory's path
  } cases[] = {{1, "b"}, {2, "a"}};
  for (const Case& c : cases) {
    Directories dirs;
    const fs::path covered = c.label == std::string("a") ? dirs.a : dirs.b;
    std::vector<std::string> words{wrapper.string(), std::to_string(c.rank), covered.string()};
    for (const std::string& word :
         compare_words({"--time", "25s", "--block-seconds", "0.01", "--out", "out", "a", "b"})) {
      words.push_back(word);
    }
    const mpi_test::JobResult job = mpi_test::run_words(dirs.root.path(), processes, words);
    EXPECT_EQ(job.exit_status, 2) << c.label << '\n' << job.err;
    EXPECT_EQ(job.out, "") << c.label;
    const std::vector<std::string> own = own_lines(job.err);
    ASSERT_EQ(own.size(), 1u) << c.label << '\n' << job.err;
    const std::string named = std::string(program_prefix) + "process " + std::to_string(c.rank) +
                              " on " + mpi_test::this_host() + ": " + c.label + ": cannot open " +
                              covered.string() + "/.ulvane-yelb-compare-";
    EXPECT_TRUE(own[0].starts_with(named)) << own[0] << "\nexpected it to start with\n" << named;
    EXPECT_TRUE(own[0].ends_with(
        "(No such file or directory): the directory is not the one process 0 sees at that path "
        "(nothing was run)"))
        << own[0];

    // Nothing measured, the output folder undone, every directory as it
    // was.
    EXPECT_FALSE(fs::exists(dirs.out)) << c.label;
    EXPECT_TRUE(fs::is_empty(dirs.a)) << c.label;
    EXPECT_TRUE(fs::is_empty(dirs.b)) << c.label;
  }
}

// A command line every process reads alike is refused by every process,
// and told by process 0 alone, before anything is made.
TEST(MpiCompare, UsageErrorsAreToldOnce) {
  SKIP_WITHOUT_MPIRUN();
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* starts;
  } cases[] = {
      {"time below the shortest budget",
       {"--time", "1s", "--block-seconds", "0.01", "--out", "out", "a", "b"},
       "ulvane-yelb-mpi: --time 1s: shorter than the shortest budget that works here, "},
      {"one directory",
       {"--time", "25s", "--out", "out", "a"},
       "ulvane-yelb-mpi: two directories or more are needed (one alone only with --latency)"},
      {"an option misspelt",
       {"--time", "25s", "--blocks-seconds", "0.01", "--out", "out", "a", "b"},
       "ulvane-yelb-mpi: unknown option --blocks-seconds, did you mean --block-seconds?"},
  };
  for (const Case& c : cases) {
    Directories dirs;
    const mpi_test::JobResult job =
        mpi_test::run_words(dirs.root.path(), processes, compare_words(c.options));
    EXPECT_EQ(job.exit_status, 2) << c.what << '\n' << job.err;
    EXPECT_EQ(job.out, "") << c.what;
    const std::vector<std::string> own = own_lines(job.err);
    ASSERT_EQ(own.size(), 1u) << c.what << '\n' << job.err;
    EXPECT_TRUE(own[0].starts_with(c.starts)) << c.what << '\n' << own[0];
    EXPECT_TRUE(own[0].ends_with("(see --help)")) << c.what << '\n' << own[0];
    EXPECT_FALSE(fs::exists(dirs.out)) << c.what;
    EXPECT_TRUE(fs::is_empty(dirs.a)) << c.what;
    EXPECT_TRUE(fs::is_empty(dirs.b)) << c.what;
  }
}

}  // namespace
