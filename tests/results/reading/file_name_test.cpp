// Time and zone from results-file names, including asctime's padded day.
#include <gtest/gtest.h>

#include "results/reading/file_name.hpp"

namespace {

TEST(ResultsName, ReadsTimeAndZone) {
  struct Case {
    // A path before the name is allowed, but the last part must be the results file, so "/other"
    // at the end is refused. The line end before ".txt" may be missing, as in the +0530 case.
    const char* name;
    // The zone may be empty or have spaces in it. In "odd time zone time Tue" it even contains "
    // time ", so the zone ends at the last " time " and not at the first.
    const char* zone;  // nullptr: not a results-file name
    // A day padded with a space gets a zero: "Dec  5" becomes "12-05". Second 60 is accepted, as
    // for a leap second, while hour 24, day 32 and an hour of one digit are refused.
    const char* time;
  } cases[] = {
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt", "UTC",
       "2026-12-14T05:43:19"},
      {"/tmp/runs/results_ulvane_yelb_mac @ CET time Thu Dec  5 23:59:60 2019\n.txt", "CET",
       "2019-12-05T23:59:60"},
      {"results_ulvane_yelb_mac @ +0530 time Sun Jan  1 00:00:00 2023.txt", "+0530",
       "2023-01-01T00:00:00"},
      {"results_ulvane_yelb_mac @  time Sat Feb 29 12:00:00 2020\n.txt", "", "2020-02-29T12:00:00"},
      // The name both benchmarks give a run whose local time is unknown.
      {"results_ulvane_yelb_mpi @ unknown time Thu Jan  1 00:00:00 1970\n.txt", "unknown",
       "1970-01-01T00:00:00"},
      {"results_ulvane_yelb_mac @ odd time zone time Tue Mar  3 01:02:03 2026\n.txt",
       "odd time zone", "2026-03-03T01:02:03"},
      {"run-1-thread.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.csv", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dez 14 05:43:19 2026\n.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 14 24:00:00 2026\n.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 32 05:43:19 2026\n.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 14 5:43:19 2026\n.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC Mon Dec 14 05:43:19 2026\n.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19\n.txt", nullptr, nullptr},
      {"results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt/other", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto stamp = results::parse_results_name(c.name);
    if (c.zone == nullptr) {
      EXPECT_FALSE(stamp) << c.name;
      // The remaining checks would use null expectations and an empty stamp, so a refused name
      // ends here.
      continue;
    }
    ASSERT_TRUE(stamp) << c.name;
    EXPECT_EQ(stamp->zone, c.zone) << c.name;
    EXPECT_EQ(stamp->time, c.time) << c.name;
  }
}

}  // namespace
