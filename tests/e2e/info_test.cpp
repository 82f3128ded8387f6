// A lone --help or --version, asked of the benchmark and of the MPI program
// (without a launcher) in a fresh directory: the usage or the version on
// standard output, status 0, nothing else printed and nothing left behind.
// Given with another argument, --help is ignored like any argument, but
// for the MPI program's --compare, whose own --help MPI answers as a job of
// one process when no launcher started it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "harness.hpp"

namespace e2e {
namespace {

struct InfoCase {
  const char* what;
  const char* program;
  std::vector<std::string> arguments;
  // Standard output: exactly this when whole, else each piece in order.
  bool whole;
  std::vector<std::string> out;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.what; }

std::vector<InfoCase> info_cases() {
  std::vector<InfoCase> cases = {
      {"benchmark_version",
       ULVANE_YELB_BINARY,
       {"--version"},
       true,
       {"ulvane-yelb " ULVANE_YELB_VERSION "\n"}},
      {"benchmark_help",
       ULVANE_YELB_BINARY,
       {"--help"},
       false,
       {"Usage: ulvane-yelb\n", "under the current directory", "no other arguments",
        "OMP_NUM_THREADS", "OMP_THREAD_LIMIT", "TZ", "ULVANE_YELB_STATUS=0",
        "See man ulvane-yelb.\n"}},
  };
#ifdef ULVANE_YELB_MPI_BINARY
  cases.push_back({"mpi_version",
                   ULVANE_YELB_MPI_BINARY,
                   {"--version"},
                   true,
                   {"ulvane-yelb-mpi " ULVANE_YELB_VERSION "\n"}});
  cases.push_back(
      {"mpi_help",
       ULVANE_YELB_MPI_BINARY,
       {"--help"},
       false,
       {"Usage: mpirun [mpirun options] ulvane-yelb-mpi\n", "ulvane-yelb-mpi --compare [OPTIONS]",
        "current\ndirectory", "no other arguments", "ulvane-yelb-mpi --compare --help gives its options",
        "TZ", "ULVANE_YELB_STATUS=0", "See man ulvane-yelb-mpi.\n"}});
#endif
#ifdef ULVANE_YELB_MPI_COMPARE
  cases.push_back({"mpi_compare_help",
                   ULVANE_YELB_MPI_BINARY,
                   {"--compare", "--help"},
                   false,
                   {"Compares the directories' file-system speed with every process of the MPI job",
                    "Usage: ulvane-yelb-mpi [OPTIONS]", "--block-seconds S", "--time D",
                    "--precision P", "--margin M", "--alpha LEVEL", "--out DIR", "--svg FILE",
                    "Examples:\n"}});
  cases.push_back({"mpi_compare_version",
                   ULVANE_YELB_MPI_BINARY,
                   {"--compare", "--version"},
                   true,
                   {"ulvane-yelb-mpi " ULVANE_YELB_VERSION "\n"}});
#endif
  return cases;
}

class InfoRequest : public testing::TestWithParam<InfoCase> {};

TEST_P(InfoRequest, AnswersAndCreatesNothing) {
  const InfoCase& c = GetParam();
  TempDir dir;
  RunOptions options;
  options.program = c.program;
  options.args = c.arguments;
  options.timeout_seconds = 60;  // a run started by mistake would take minutes
  // A job of one process (the comparison's --help) starts MPI, whose
  // allocations live until the process ends.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") +
                                (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0";
  const RunResult result = run(dir.path(), options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  if (c.whole) {
    EXPECT_EQ(result.out, c.out.front());
  } else {
    std::size_t at = 0;
    for (const std::string& piece : c.out) {
      const std::size_t found = result.out.find(piece, at);
      EXPECT_NE(found, std::string::npos) << piece << "\n" << result.out;
      if (found != std::string::npos) at = found + piece.size();
    }
    EXPECT_TRUE(result.out.starts_with(c.out.front())) << result.out;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()))
      << "left in the directory: " << fs::directory_iterator(dir.path())->path();
}

INSTANTIATE_TEST_SUITE_P(Programs, InfoRequest, testing::ValuesIn(info_cases()),
                         [](const auto& info) { return std::string(info.param.what); });

// With a second argument --help is one of the arguments the benchmark
// ignores: the run starts, and here its start-up check refuses the
// directory, whose scratch name is taken by a directory.
TEST(InfoRequestNotAlone, IsIgnoredAndTheRunStarts) {
  TempDir dir;
  fs::create_directory(dir.path() / "data-x86-64-Linux.tmp");
  RunOptions options;
  options.args = {"--help", "--version"};
  options.env["OMP_NUM_THREADS"] = "1";
  options.timeout_seconds = 60;
  const RunResult result = run(dir.path(), options);
  EXPECT_EQ(result.exit_status, 4) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("\"data-x86-64-Linux.tmp\" is a directory"), std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace e2e
