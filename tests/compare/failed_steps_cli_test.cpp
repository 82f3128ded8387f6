// Failures outside the timed calls' reach through the built program, made
// by the call shim: an untimed step before or after a block (the open of
// the byte-wise tests, the bulk write's remove of its copy) is told as
// that step, and a file cycle's remove that failed, invisible to the
// streams, is told as that call; each ends the comparison with status 1,
// its figure with no rows, and the directories as found.
#include <gtest/gtest.h>

#include "../common/files.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;
using compare_test::entries;
using compare_test::run_compare;

TEST(FailedStepsCli, AFailureIsToldAsTheStepOrCallThatFailed) {
  struct Case {
    bool latency;     // one directory's latency figures, else two directories' rates
    const char* env;  // the shim's mode
    const char* test;
    const char* told;  // after "a call failed in a block: "
  } cases[] = {
      {true, "ULVANE_SHIM_FAIL_AFTER_DESCRIPTORS=w", "bytewise-write",
       "bytewise-write single latency in a: the untimed open before the block: a file could not "
       "be created or opened: Too many open files"},
      {false, "ULVANE_SHIM_FAIL_AFTER_DESCRIPTORS=r", "bytewise-read",
       "bytewise-read single in a: the untimed open before the block: a file could not be "
       "created or opened: Too many open files"},
      {false, "ULVANE_SHIM_FAIL_REMOVALS=copy", "bulk-write",
       "bulk-write single in a: the untimed remove after the block: data-x86-64-Linux could not "
       "be removed: Operation not permitted"},
      {true, "ULVANE_SHIM_FAIL_REMOVALS=tmp", "files-streams",
       "files-streams single latency in a: remove: data-x86-64-Linux.tmp still stood after the "
       "block: its last remove failed"},
      {false, "ULVANE_SHIM_FAIL_REMOVALS=tmp", "files-streams",
       "files-streams single in a: remove: data-x86-64-Linux.tmp still stood after the block: its "
       "last remove failed"},
  };
  for (const Case& c : cases) {
    test_support::TempDir temp{"failed-steps-cli"};
    const fs::path a = temp.path() / "a", b = temp.path() / "b", out = temp.path() / "out";
    fs::create_directory(a);
    fs::create_directory(b);
    std::vector<std::string> args{"--threads", "2",     "--block-seconds",
                                  "0.002",     "--out", out.string()};
    if (c.latency) {
      args.insert(args.end(), {"--latency", "--time", "3s", a.string()});
    } else {
      args.insert(args.end(), {"--time", "20s", a.string(), b.string()});
    }
    auto result = run_compare(args,
                              {"LD_PRELOAD=" ULVANE_YELB_SHIM, c.env,
                               // The shim loads before a sanitizer's runtime.
                               "ASAN_OPTIONS=verify_asan_link_order=0"},
                              temp.path());
    EXPECT_EQ(result.status, 1) << c.env << "\n" << result.err;
    EXPECT_NE(result.err.find(std::string("a call failed in a block: ") + c.told +
                              "; that figure and the ones after it were not measured\n"),
              std::string::npos)
        << c.env << "\n"
        << result.err;
    // The failed figure has no rows; figures before it may.
    const std::string rows =
        test_support::read_file(out / (c.latency ? "latency.csv" : "blocks.csv"));
    EXPECT_EQ(rows.find(std::string(",") + c.test + ",single,"), std::string::npos) << c.env << "\n"
                                                                                    << rows;
    EXPECT_TRUE(entries(a).empty()) << c.env;
    EXPECT_TRUE(entries(b).empty()) << c.env;
  }
}

}  // namespace
