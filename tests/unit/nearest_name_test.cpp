// The nearest-name rule the usage errors suggest with: a unique prefix
// first, else the nearest within two edits (fewer than the typed name has
// letters), every one of them when several are as near.
#include "common/nearest_name.hpp"

#include <gtest/gtest.h>

namespace {

using names = std::vector<std::string>;

struct NearestCase {
  const char* given;
  names known;
  names expected;
};

TEST(NearestName, FollowsItsRule) {
  const names options = {"--help", "--threads", "--time", "--svg", "--stats", "--out"};
  const NearestCase cases[] = {
      {"--thread", options, {"--threads"}},   // a unique prefix
      {"--th", options, {"--threads"}},       // however short
      {"--t", options, {}},                   // an ambiguous prefix, too short to edit
      {"--thraeds", options, {"--threads"}},  // two letters swapped: one edit
      {"--thrads", options, {"--threads"}},   // one letter left out
      {"--tiem=5m", options, {"--time"}},     // the value aside
      {"-stats", options, {"--stats"}},       // one dash
      {"--st", options, {"--stats"}},
      {"--sv", options, {"--svg"}},
      {"--svh", options, {"--svg"}},
      {"--hlp", options, {"--help"}},
      {"--stvg", options, {"--svg"}},  // one edit beats three
      {"--sxats", options, {"--stats"}},
      {"--xyz", options, {}},  // three edits from anything
      {"--o", options, {"--out"}},
      {"--x", options, {}},  // one edit, but only one letter
      {"--", options, {}},
      {"--frobnicate", options, {}},
  };
  for (const NearestCase& c : cases) {
    EXPECT_EQ(nearest_options(c.given, c.known), c.expected) << c.given;
  }
  // Two names as near are both offered, in the order they are known.
  EXPECT_EQ(nearest_options("--ab", {"--a", "--b"}), (names{"--a", "--b"}));
  EXPECT_EQ(nearest_options("--jsg", {"--csv", "--json", "--svg"}),
            (names{"--csv", "--json", "--svg"}));
}

TEST(NearestName, ValuesAndLists) {
  EXPECT_EQ(nearest_names("run", {"blocks", "runs"}), names{"runs"});
  EXPECT_EQ(nearest_names("random", {"interleaved", "sequential"}), names{});
  EXPECT_EQ(either_of({"a"}), "a");
  EXPECT_EQ(either_of({"a", "b"}), "a or b");
  EXPECT_EQ(either_of({"a", "b", "c"}), "a, b or c");
}

}  // namespace
