// Checks shared by the end-to-end tests.
#include "run_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {

namespace {

// Judges a finished run by its exit status, its captured output and the files it left behind.
// expect_complete_run takes the results path from the console text, checks the file name against
// the time span of the run, and then passes the console and the results file through the report
// model. The model throws Mismatch at the first difference, which becomes a test failure here with
// the whole text attached. The option builders set the time zone that the name check relies on.
constexpr const char* path_prefix = "Results have been saved in a file and you can find it at: ";

// The results path as printed on the console: the text after the prefix,
// a newline, and the line that follows (".txt").
std::string printed_results_path(const std::string& out) {
  const auto lines = split_lines(out);
  // The bound guarantees a following line to append. If no line has the prefix, the result is
  // empty.
  for (std::size_t i = 0; i + 1 < lines.size(); i++)
    if (lines[i].rfind(path_prefix, 0) == 0)
      return lines[i].substr(std::string(path_prefix).size()) + "\n" + lines[i + 1];
  return {};
}

// Whether name is the results-file name for a time between before and after
// in the test zone.
bool name_from_run_time(const std::string& name, std::time_t before, std::time_t after) {
  // Every second of the run is tried, as the name may come from any of them. Shifting the time and
  // using gmtime_r gives the zone's clock without touching this process's own zone: time 0 becomes
  // 32400 and reads 09:00:00. asctime_r ends its text in a newline, which is why the name has one
  // before ".txt".
  for (std::time_t t = before; t <= after; t++) {
    const std::time_t shifted = t + test_zone_offset;
    std::tm local{};
    gmtime_r(&shifted, &local);
    char text[64];
    asctime_r(&local, text);
    if (name ==
        std::string("results_ulvane_yelb_mac @ ") + test_zone_name + " time " + text + ".txt")
      return true;
  }
  return false;
}

}  // namespace

RunOptions options_for(int threads) {
  RunOptions options;
  options.env["OMP_NUM_THREADS"] = std::to_string(threads);
  options.env["TZ"] = test_zone;
  return options;
}

RunOptions failing_scratch_files(int threads) {
  RunOptions options = options_for(threads);
  options.preload = ULVANE_YELB_SHIM;
  options.env["ULVANE_SHIM_FAIL"] = scratch_prefix;
  options.timeout_seconds = 600;  // a hang fails the test rather than stalling it
  return options;
}

void expect_complete_run(const RunResult& result, const fs::path& run_dir,
                         const Expectations& expectations, bool results_file_expected, int status) {
  EXPECT_EQ(result.exit_status, status) << result.err;
  if (status == status_measured) {
    EXPECT_EQ(result.err, "");
  }
  Expectations e = expectations;
  // The caller's value is overwritten from the status, which is a set of bits: 3 is unmeasured (1)
  // plus not saved (2), so no path is expected on the console.
  e.results_saved = (status & status_not_saved) == 0;

  std::string printed, name;
  if (e.results_saved) {
    printed = printed_results_path(result.out);
    // An empty run_dir leaves an empty prefix, and the whole printed path is then taken as the
    // name.
    const std::string dir_prefix = run_dir.empty() ? "" : run_dir.string() + "/";
    ASSERT_EQ(printed.rfind(dir_prefix, 0), 0u) << printed;
    name = printed.substr(dir_prefix.size());
    EXPECT_TRUE(name_from_run_time(name, result.started, result.finished)) << name;
  }

  Transcript console("console", split_lines(result.out));
  try {
    expect_console(console, e, printed);
  } catch (const Mismatch& m) {
    ADD_FAILURE() << m.what() << "\n--- console ---\n" << result.out;
  }

  // With the run's directory gone there is no file to look at, so the caller must not have
  // expected one.
  if (!fs::exists(result.dir)) {
    EXPECT_FALSE(results_file_expected);
    return;
  }
  const auto file = results_file(result.dir);
  if (!results_file_expected) {
    EXPECT_FALSE(file.has_value());
    return;
  }
  ASSERT_TRUE(file.has_value());
  if (e.results_saved) {
    EXPECT_EQ(file->filename().string(), name);
  } else {
    // Nothing was printed to compare with, so the name is judged by the run's time alone.
    EXPECT_TRUE(name_from_run_time(file->filename().string(), result.started, result.finished));
  }
  const std::string text = read_file(*file);
  Transcript report("results file", split_lines(text));
  try {
    expect_results_file(report, e);
  } catch (const Mismatch& m) {
    ADD_FAILURE() << m.what() << "\n--- results file ---\n" << text;
  }
}

void expect_errors(const RunResult& result, const std::vector<std::string>& fragments) {
  const auto lines = split_lines(result.err);
  for (const auto& line : lines) EXPECT_EQ(line.rfind("ulvane-yelb: ", 0), 0u) << line;
  // The fragments may appear in any order, and one line may satisfy several of them.
  for (const auto& fragment : fragments)
    EXPECT_TRUE(std::any_of(
        lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(fragment) != std::string::npos; }))
        << "standard error lacks: " << fragment << "\n--- standard error ---\n"
        << result.err;
}

void expect_filled_scratch_file(const fs::path& file) {
  const std::string content = read_file(file);
  EXPECT_EQ(content.size(), 8388608u) << file;
  // Size and count together prove that every byte has this value.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\x0B'),
            static_cast<std::ptrdiff_t>(content.size()))
      << file;
}

std::vector<std::string> expected_scratch_files(int threads) {
  std::vector<std::string> names = {"data-x86-64-Linux", "data-x86-64-Linux.tmp"};
  for (int n = 0; n < threads; n++) {
    names.push_back("data-x86-64-Linux-" + std::to_string(n));
    names.push_back("data-x86-64-Linux-" + std::to_string(n) + ".tmp");
  }
  // Plain string order puts "-10" before "-2", and "-0" before ".tmp". A list compared with this
  // one must be sorted the same way.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace e2e
