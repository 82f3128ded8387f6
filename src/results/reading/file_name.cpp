// Reads the asctime text in a results file's name back into a date and time.
#include "results/reading/file_name.hpp"

#include <array>
#include <cstdio>

#include "results/reading/number.hpp"
#include "results/reading/words.hpp"

namespace results {

namespace {

// The benchmark's results files, and those of its MPI program.
constexpr std::array<std::string_view, 2> prefixes{"results_ulvane_yelb_mac @ ",
                                                   "results_ulvane_yelb_mpi @ "};
constexpr std::string_view separator = " time ";
constexpr std::string_view suffix = ".txt";

constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "hh:mm:ss" with two digits each.
bool parse_clock(std::string_view text, int& hour, int& minute, int& second) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  auto hh = parse_count(text.substr(0, 2));
  auto mm = parse_count(text.substr(3, 2));
  auto ss = parse_count(text.substr(6, 2));
  if (!hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 60) return false;
  hour = *hh;
  minute = *mm;
  second = *ss;
  return true;
}

// "Www Mmm dd hh:mm:ss yyyy" as ISO 8601 local time.
std::optional<std::string> parse_asctime(std::string_view text) {
  std::vector<std::string_view> words = split_words(text);
  if (words.size() != 5) return std::nullopt;
  bool weekday_known = false;
  for (std::string_view name : weekdays) weekday_known = weekday_known || words[0] == name;
  int month = 0;
  for (std::size_t i = 0; i < months.size(); i++) {
    if (words[1] == months[i]) month = static_cast<int>(i) + 1;
  }
  auto day = parse_count(words[2]);
  auto year = parse_count(words[4]);
  int hour = 0, minute = 0, second = 0;
  if (!weekday_known || month == 0 || !day || *day < 1 || *day > 31 || !year ||
      !parse_clock(words[3], hour, minute, second)) {
    return std::nullopt;
  }
  char iso[64];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d", *year, month, *day, hour, minute,
                second);
  return std::string(iso);
}

}  // namespace

std::optional<RunStamp> parse_results_name(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') + 1);
  std::size_t prefix_size = 0;
  for (std::string_view prefix : prefixes) {
    if (name.starts_with(prefix)) prefix_size = prefix.size();
  }
  if (prefix_size == 0 || !name.ends_with(suffix)) return std::nullopt;
  name.remove_prefix(prefix_size);
  name.remove_suffix(suffix.size());
  if (name.ends_with('\n')) name.remove_suffix(1);
  // The zone is the C library's abbreviation; the last " time " starts the date.
  std::size_t at = name.rfind(separator);
  if (at == std::string_view::npos) return std::nullopt;
  auto time = parse_asctime(name.substr(at + separator.size()));
  if (!time) return std::nullopt;
  return RunStamp{std::string(name.substr(0, at)), *time};
}

}  // namespace results
