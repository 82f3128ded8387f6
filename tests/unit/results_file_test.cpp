// Results-file name and path, including a time that cannot be broken down,
// directories longer than any path buffer and a working directory that
// could not be determined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "report/results_file.hpp"

namespace {

std::tm broken_down(int year, int month, int day, int hour, int minute, int second, int weekday,
                    const char* zone) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_wday = weekday;
  t.tm_zone = zone;
  return t;
}

TEST(ResultsName, FromLocalTimeAndZone) {
  const struct {
    std::tm time;
    const char* expected;
  } cases[] = {
      {broken_down(2019, 12, 25, 10, 0, 0, 3, "CET"),
       "results_ulvane_yelb_mac @ CET time Wed Dec 25 10:00:00 2019\n.txt"},
      // A one-digit day is right-aligned: two spaces after the month.
      {broken_down(2026, 3, 5, 7, 8, 9, 4, "UTC"),
       "results_ulvane_yelb_mac @ UTC time Thu Mar  5 07:08:09 2026\n.txt"},
      {broken_down(2026, 7, 1, 23, 59, 59, 3, "AEST"),
       "results_ulvane_yelb_mac @ AEST time Wed Jul  1 23:59:59 2026\n.txt"},
      // A zone from a hostile environment never leads out of the directory.
      {broken_down(2026, 7, 1, 23, 59, 59, 3, "x/../../y"),
       "results_ulvane_yelb_mac @ x_.._.._y time Wed Jul  1 23:59:59 2026\n.txt"},
  };
  for (const auto& c : cases) {
    char name[1024];
    format_results_name(name, sizeof name, "mac", c.time);
    EXPECT_STREQ(name, c.expected);
    const std::string text = name;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_TRUE(text.ends_with("\n.txt"));
  }
}

TEST(ResultsName, ThreeLetterZoneGives64Characters) {
  char name[1024];
  format_results_name(name, sizeof name, "mac", broken_down(2019, 12, 25, 10, 0, 0, 3, "CET"));
  EXPECT_EQ(std::strlen(name), 64u);
}

TEST(ResultsName, MissingZoneOrTimeTextIsEmpty) {
  char name[1024];
  format_results_name(name, sizeof name, "mac", nullptr, nullptr);
  EXPECT_STREQ(name, "results_ulvane_yelb_mac @  time .txt");
}

// The name comes from the local time of the moment given; a moment the C
// library cannot break down gives the name of an unknown time, which still
// has the form the results tool reads (its tests read this very name).
TEST(ResultsName, FromTheMomentOrOfAnUnknownTime) {
  setenv("TZ", "JST-9", 1);
  tzset();
  char name[1024];
  name_results_file(name, sizeof name, benchmark_results_tag, 1797000000);
  EXPECT_STREQ(name, "results_ulvane_yelb_mac @ JST time Fri Dec 11 23:40:00 2026\n.txt");
  const std::time_t beyond = std::numeric_limits<std::time_t>::max();
  name_results_file(name, sizeof name, mpi_results_tag, beyond);
  EXPECT_STREQ(name, "results_ulvane_yelb_mpi @ unknown time Thu Jan  1 00:00:00 1970\n.txt");
  unsetenv("TZ");
  tzset();
}

TEST(ResultsPath, DirectoryAndNameWhateverTheirLength) {
  const std::string name = "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt";
  const std::string deep = "/" + std::string(5000, 'd');  // longer than any path buffer
  const struct {
    const char* dir;
    std::string expected;
  } cases[] = {
      {"/home/user/disk", "/home/user/disk/" + name},
      {"/", "//" + name},
      {deep.c_str(), deep + "/" + name},
      // Working directory unknown: the name alone, never a null pointer.
      {nullptr, name},
  };
  for (const auto& c : cases) EXPECT_EQ(results_path(c.dir, name.c_str()), c.expected);
}

}  // namespace
