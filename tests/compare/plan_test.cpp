// The plan of a comparison: run order, default group size, the room one
// run needs, the thread count it will use; mount and label lookups.
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <optional>
#include <string>
#include <vector>

#include "comparing/environment_probe.hpp"
#include "comparing/plan.hpp"
#include "comparing/preflight.hpp"
#include "results/model/mann_whitney.hpp"

namespace {

// Index 0 becomes 'A', 1 becomes 'B' and so on, so a whole run order is compared, and shown on
// failure, as one short word.
std::string letters(const std::vector<std::size_t>& order) {
  std::string out;
  for (std::size_t d : order) out += static_cast<char>('A' + d);
  return out;
}

// Interleaved rounds alternate in direction: three rounds of two directories are AB, BA, AB.
// Sequential order finishes one directory before the next begins.
TEST(Plan, RunOrderForTwoAndThreeDirectories) {
  using compare::Order;
  EXPECT_EQ(letters(compare::run_order(2, 3, Order::interleaved)), "ABBAAB");
  EXPECT_EQ(letters(compare::run_order(2, 6, Order::interleaved)), "ABBAABBAABBA");
  EXPECT_EQ(letters(compare::run_order(3, 3, Order::interleaved)), "ABCCBAABC");
  EXPECT_EQ(letters(compare::run_order(3, 2, Order::interleaved)), "ABCCBA");
  EXPECT_EQ(letters(compare::run_order(2, 3, Order::sequential)), "AAABBB");
  EXPECT_EQ(letters(compare::run_order(3, 2, Order::sequential)), "AABBCC");
  // A linear drift: every group's mean position in time is the same after
  // an even number of rounds.
  std::vector<std::size_t> order = compare::run_order(3, 6, Order::interleaved);
  // Each directory has six runs here, so equal sums mean equal mean positions. Rounds pair up as
  // ABCCBA, where A sits at 0 and 5, B at 1 and 4, C at 2 and 3. Over six rounds each sum is 51,
  // and doubles hold such whole numbers exactly, so plain equality will do.
  std::vector<double> position_sum(3, 0);
  for (std::size_t k = 0; k < order.size(); k++) position_sum[order[k]] += static_cast<double>(k);
  EXPECT_EQ(position_sum[0], position_sum[1]);
  EXPECT_EQ(position_sum[1], position_sum[2]);
}

// The method follows --method, else the options given; an option of the
// other method is named in the refusal.
TEST(Plan, MethodFromTheOptionsGiven) {
  using compare::Method;
  // The expected method is checked for refused cases too: with no method named, --time beside
  // --runs still comes out as runs, and the problem names --time as the odd one.
  struct Case {
    std::string method;
    std::vector<std::string> options;
    Method expected;
    std::string problem;  // the start of it; empty when none
  } cases[] = {
      {"", {}, Method::blocks, ""},
      {"", {"--threads", "--alpha", "--svg", "--out"}, Method::blocks, ""},
      {"", {"--time", "--precision", "--margin", "--block-seconds"}, Method::blocks, ""},
      {"", {"--runs"}, Method::runs, ""},
      {"", {"--order"}, Method::runs, ""},
      {"", {"--benchmark", "--alpha"}, Method::runs, ""},
      {"runs", {"--threads"}, Method::runs, ""},
      {"blocks", {"--alpha", "--svg"}, Method::blocks, ""},
      {"", {"--time", "--runs"}, Method::runs, "--time belongs to --method blocks"},
      {"runs", {"--margin"}, Method::runs, "--margin belongs to --method blocks"},
      {"blocks", {"--benchmark"}, Method::blocks, "--benchmark belongs to --method runs"},
  };
  for (const Case& c : cases) {
    compare::MethodChoice choice = compare::choose_method(c.method, c.options);
    EXPECT_EQ(choice.method, c.expected) << c.method << " " << c.options.size();
    // Any string starts with the empty string, so the prefix check alone would let an unexpected
    // problem pass. Comparing the two empty() results closes that gap.
    EXPECT_TRUE(choice.problem.starts_with(c.problem) &&
                choice.problem.empty() == c.problem.empty())
        << choice.problem;
  }
}

// One rule for --time: its form, then its range, each refusal saying which.
TEST(Plan, TimeBudgetIsAnIntegerWithItsUnitWithinItsRange) {
  // Only the start of the refusal is matched, so the examples that follow it may change without
  // touching these cases.
  const char* form = "give an integer followed by s, m or h";
  struct Case {
    const char* text;
    // The least budget in seconds, which the caller supplies: 40s passes when it is 40 and 39s
    // does not. The refusal of a zero repeats it, whatever unit the zero was given in.
    double shortest;
    // Empty exactly when the text is refused. Leading zeros stay decimal, so 010s is 10 seconds
    // and not an octal 8.
    std::optional<double> seconds;
    const char* problem;
  } cases[] = {
      {"60s", 1, 60, ""},
      {"5m", 1, 300, ""},
      {"2h", 1, 7200, ""},
      {"010s", 1, 10, ""},
      {"1000000h", 1, 3.6e9, ""},
      {"40s", 40, 40, ""},
      {"5", 1, std::nullopt, form},
      {"1.5m", 1, std::nullopt, form},
      {"m", 1, std::nullopt, form},
      {"", 1, std::nullopt, form},
      {"-3s", 1, std::nullopt, form},
      {"+3s", 1, std::nullopt, form},
      {"3 s", 1, std::nullopt, form},
      {"3d", 1, std::nullopt, form},
      {"0s", 1, std::nullopt, "zero measures nothing: give at least 1s"},
      {"0h", 40, std::nullopt, "zero measures nothing: give at least 40s"},
      {"39s", 40, std::nullopt, "shorter than the shortest budget that works here, 40s"},
      {"1000001h", 1, std::nullopt, "longer than the longest budget taken, 1000000h"},
      {"99999999999h", 1, std::nullopt, "longer than the longest budget taken"},
      {"99999999999999999999999s", 1, std::nullopt, "longer than the longest budget taken"},
  };
  for (const Case& c : cases) {
    const compare::TimeBudget budget = compare::read_time_budget(c.text, c.shortest);
    // Both sides are optionals, so this one comparison checks refusal as well as value: nullopt
    // equals only nullopt.
    EXPECT_EQ(budget.seconds, c.seconds) << c.text;
    EXPECT_TRUE(budget.problem.starts_with(c.problem) &&
                budget.problem.empty() == (*c.problem == '\0'))
        << c.text << ": " << budget.problem;
  }
}

// Holm's method holds the smallest p-value to alpha divided by the number of figures. With too few
// runs even complete separation of two groups can't get below that, so the default depends on both
// alpha and the family.
TEST(Plan, DefaultRunsReachAVerdictAfterHolm) {
  // A third directory adds 12 figures. Counting all three pairs would give 36, and a stricter
  // threshold with it.
  EXPECT_EQ(compare::headline_family(2), 12u);
  EXPECT_EQ(compare::headline_family(3), 24u);
  // 2 / C(2n, n) below 0.05 / 12 = 0.00417: C(12, 6) = 924 gives 0.00216,
  // C(10, 5) = 252 gives 0.0079. Below 0.05 / 24 = 0.00208: C(14, 7).
  EXPECT_EQ(compare::default_runs(2, 0.05), 6u);
  // Six runs just miss here, 0.00216 against 0.00208. Seven give 2 / 3432 = 0.00058.
  EXPECT_EQ(compare::default_runs(3, 0.05), 7u);
  EXPECT_EQ(compare::default_runs(2, 0.5), 4u);  // 0.5 / 12 = 0.0417: 2/70
  // The two checks below pin n as the smallest count that works, without writing it down. The
  // threshold is 0.01 / 12 = 0.00083, which six runs miss at 0.00216 and seven meet at 0.00058.
  std::size_t n = compare::default_runs(2, 0.01);
  EXPECT_LT(results::smallest_p_value(n, n), 0.01 / 12);
  EXPECT_GE(results::smallest_p_value(n - 1, n - 1), 0.01 / 12);
}

TEST(Plan, ThreadsAndRoomForOneRun) {
  // The team the benchmark will run: the room follows OMP_THREAD_LIMIT too.
  struct Case {
    // Comes first when given: 4 wins over an omp of "8", though a limit of "3" still lowers it to
    // 3.
    std::optional<int> threads;
    // Text as the environment would hold it, nullptr when unset. A list counts by its first
    // number, "5,2" as 5; junk, "0" and an empty text fall back to the processors.
    const char* omp;
    // Can only lower the team, never raise it: "2" cuts 8 to 2, while "300" leaves 6 alone. Spaces
    // around the number are accepted.
    const char* limit;
    // The fallback when neither of the first two gives a count. The result stays within 1 to 128,
    // so 0 processors give 1 and 300 give 128.
    long processors;
    int expected;
  } cases[] = {
      {4, "8", nullptr, 2, 4},
      {std::nullopt, "3", nullptr, 2, 3},
      {std::nullopt, "5,2", nullptr, 2, 5},
      {std::nullopt, nullptr, nullptr, 2, 2},
      {std::nullopt, "junk", nullptr, 6, 6},
      {std::nullopt, "0", nullptr, 2, 2},
      {std::nullopt, "999", nullptr, 2, 128},
      {std::nullopt, nullptr, nullptr, 300, 128},
      {std::nullopt, "", nullptr, 0, 1},
      {std::nullopt, "8", "2", 16, 2},
      {4, "8", "3", 2, 3},
      {std::nullopt, nullptr, " 5 ", 16, 5},
      {std::nullopt, "4294967295", "2", 2, 2},
      {std::nullopt, nullptr, "0", 6, 6},    // not a limit
      {std::nullopt, nullptr, "2x", 6, 6},   // not a limit
      {std::nullopt, nullptr, "300", 6, 6},  // above the team
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare::expected_threads(c.threads, c.omp, c.limit, c.processors), c.expected)
        << (c.omp ? c.omp : "(unset)") << " " << (c.limit ? c.limit : "(unset)");
  }
  // A 64-bit type, so that the products below are not worked out in int: the last one is 2064 MiB,
  // more than a 32-bit int holds.
  constexpr std::uint64_t mib = 1u << 20;
  // The lower bounds follow 16 MiB plus 16 MiB for each thread: 32 for one thread, 2064 for 128.
  // The upper bound for one thread is what that formula would give for two.
  EXPECT_GE(compare::room_needed(1), 32 * mib);
  EXPECT_LT(compare::room_needed(1), 48 * mib);
  EXPECT_GE(compare::room_needed(128), (16 + 128 * 16) * mib);
}

TEST(Environment, MountOfADirectory) {
  // Laid out as Linux's mountinfo. The fields before the lone dash vary in number (the xfs line
  // has no shared: entry), so the dash marks where type and source begin. A space in a path is
  // written \040, and the last line is malformed on purpose.
  const char* mountinfo =
      "22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n"
      "30 22 0:26 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw,inode64\n"
      "41 22 7:0 / /mnt/with\\040space rw,noatime - xfs /dev/loop0 rw,attr2\n"
      "42 41 0:40 / /mnt/with\\040space rw - tmpfs over rw\n"  // mounted on top
      "bad line\n";
  struct Case {
    // The longest mount point that matches whole path components wins, so /dev/shmx belongs to /
    // and not to /dev/shm. Where two mounts share a point, the later line, mounted on top, is the
    // one found.
    const char* path;
    const char* mount_point;
    const char* filesystem;
    const char* source;
    // The mount's own options from before the dash, not the file system's after the source:
    // errors=remount-ro is absent for /.
    const char* options;
  } cases[] = {
      {"/home/user", "/", "ext4", "/dev/vda1", "rw,relatime"},
      {"/dev/shm", "/dev/shm", "tmpfs", "tmpfs", "rw,nosuid,nodev"},
      {"/dev/shmx", "/", "ext4", "/dev/vda1", "rw,relatime"},
      {"/mnt/with space/a", "/mnt/with space", "tmpfs", "over", "rw"},
  };
  for (const Case& c : cases) {
    compare::MountEntry entry = compare::mount_of(mountinfo, c.path);
    EXPECT_EQ(entry.mount_point, c.mount_point) << c.path;
    EXPECT_EQ(entry.filesystem, c.filesystem) << c.path;
    EXPECT_EQ(entry.source, c.source) << c.path;
    EXPECT_EQ(entry.options, c.options) << c.path;
  }
  // No block device behind a memory file system: nothing is claimed.
  results::Environment environment;
  // Device 0:26 is the tmpfs line's above. Linux uses major number 0 for file systems with no
  // block device.
  compare::describe_device(makedev(0, 26), "/sys", environment);
  EXPECT_EQ(environment.device_model, "");
  EXPECT_FALSE(environment.rotational);
}

// Labels are settled in the order given. The second disk becomes disk-2, so the directory really
// called disk-2 has to become disk-2-2, and the last disk moves on to disk-3. The root has no base
// name and is called root.
TEST(Preflight, LabelsAreBaseNamesMadeUnique) {
  EXPECT_EQ(
      compare::unique_labels({"/srv/disk", "/dev/shm", "/mnt/a/disk", "/", "/x/disk-2", "/y/disk"}),
      (std::vector<std::string>{"disk", "shm", "disk-2", "root", "disk-2-2", "disk-3"}));
}

}  // namespace
