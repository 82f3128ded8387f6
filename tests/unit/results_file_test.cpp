// Results-file name and path, including directories too long for the path
// buffer and a working directory that could not be determined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// Formats a path into a buffer followed by guard bytes, which must survive.
std::string path_in_guarded_buffer(const char* dir, const char* name) {
  constexpr std::size_t size = 2048, guard = 64;
  char area[size + guard];
  std::memset(area, 'G', sizeof area);
  format_results_path(area, size, dir, name);
  for (std::size_t i = size; i < size + guard; i++) EXPECT_EQ(area[i], 'G') << i;
  return std::string(area, strnlen(area, size));
}

TEST(ResultsPath, DirectoryAndName) {
  const std::string name = "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt";
  const std::string long_dir = "/" + std::string(3000, 'd');
  const struct {
    const char* dir;
    std::string expected;
  } cases[] = {
      {"/home/user/disk", "/home/user/disk/" + name},
      {"/", "//" + name},
      // Cut to the buffer, terminator included.
      {long_dir.c_str(), long_dir.substr(0, 2047)},
      // Working directory unknown: the name alone, never a null pointer.
      {nullptr, name},
  };
  for (const auto& c : cases) EXPECT_EQ(path_in_guarded_buffer(c.dir, name.c_str()), c.expected);
}

}  // namespace
