// environment.json as untrusted input: every malformed or out-of-range
// field rejects the file with a reason; a sound file reaches the groups,
// their table, CSV and JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "results/model/analysis.hpp"
#include "results/reading/environment_file.hpp"
#include "results/reading/groups.hpp"
#include "results/writing/environment_json.hpp"
#include "results/writing/formats.hpp"
#include "results/writing/svg_writer.hpp"
#include "support.hpp"

namespace {

// The shared sample behind the sound file in each test. Its values are repeated as literals
// further down: the expected one-line text uses most of them, and the export test expects "ext4"
// and 1 thread, so a change here has to be made there too.
results::Environment sample_environment() {
  results::Environment e;
  e.directory = "/srv/disk";
  e.filesystem = "ext4";
  e.mount_source = "/dev/vda1";
  e.mount_options = "rw,relatime";
  e.mount_point = "/";
  e.device_model = "QEMU HARDDISK";
  e.rotational = false;
  // The operand is widened before the shift because 5 << 30 does not fit a 32-bit int. The result
  // is 5368709120 bytes, which the line shows as 5.0 GiB.
  e.free_bytes = std::uint64_t{5} << 30;
  e.kernel = "6.1.0-28-amd64";
  e.cpu_model = "Intel Xeon";
  e.cpus = 2;
  e.memory_bytes = std::uint64_t{24} << 30;
  e.threads = 1;
  e.benchmark = "/usr/bin/ulvane-yelb";
  e.banner = "Pravel :: Korundel Benchmark";
  e.command_line = "ulvane-yelb-compare a b";
  return e;
}

// The text comes from the real writer, so the tests that read it also check that the writer and
// parse_environment agree on field names and types.
std::string sample_json() {
  std::ostringstream out;
  results::write_environment_json(out, sample_environment());
  return out.str();
}

TEST(Environment, RoundTripsAndDescribesItselfOnOneLine) {
  std::string problem;
  auto read = results::parse_environment(sample_json(), problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(problem, "");
  // The literal pins the wording as well as the values: false becomes "not rotational", one thread
  // is singular, and the directory, mount point, benchmark, banner and command line do not appear.
  EXPECT_EQ(results::environment_line(*read),
            "ext4 on /dev/vda1 (rw,relatime), QEMU HARDDISK, not rotational, 5.0 GiB free; "
            "Linux 6.1.0-28-amd64; 2 x Intel Xeon; 24.0 GiB memory; 1 thread");
  // Unknown parts are left out, and hostile text is made printable.
  results::Environment sparse;
  // All other fields keep their defaults, so the whole expected line is the filesystem text, with
  // no separators for the empty parts. The newline and the ESC byte become visible escapes, while
  // "[2J" is printable and stays.
  sparse.filesystem = "tmpfs\n\x1b[2J";
  EXPECT_EQ(results::environment_line(sparse), "tmpfs\\n\\x1B[2J");
}

TEST(Environment, RejectsEveryMalformedField) {
  // Starting from a sound object means that each case built by with() has exactly one bad field,
  // so the reason can come only from that field.
  nlohmann::json base = nlohmann::json::parse(sample_json());
  struct Case {
    const char* what;
    std::string text;
    std::string reason;
  };
  // Works on a copy of base, so changes do not pile up from case to case.
  auto with = [&](const char* field, nlohmann::json value) {
    nlohmann::json j = base;
    j[field] = value;
    return j.dump();
  };
  // The cases sit on or just past limits where there is one: threads is refused at 0 and at 129,
  // and 9000 characters exceed the 8192 allowed. The huge count is 2^64 - 1, which fits an
  // unsigned 64-bit integer and must still be refused. In the not_json text the stray bracket is
  // the 16th character, hence column 16.
  Case cases[] = {
      {"cut_short", "{\"filesystem\": ", "cut short: the file ends inside its JSON"},
      {"not_json", "{\"filesystem\": ]}", "not valid JSON at line 1, column 16"},
      {"array", "[1, 2]", "not a JSON object"},
      {"number_for_text", with("filesystem", 4), "\"filesystem\" is not a string"},
      {"object_for_text", with("banner", nlohmann::json::object()), "\"banner\" is not a string"},
      {"long_text", with("command_line", std::string(9000, 'x')),
       "\"command_line\" is longer than 8 KiB"},
      {"negative_count", with("free_bytes", -1), "\"free_bytes\" is not a count in range"},
      {"fractional_count", with("cpus", 1.5), "\"cpus\" is not a count in range"},
      {"text_count", with("memory_bytes", "24G"), "\"memory_bytes\" is not a count in range"},
      {"zero_threads", with("threads", 0), "\"threads\" is not a count in range"},
      {"too_many_threads", with("threads", 129), "\"threads\" is not a count in range"},
      {"huge_count", with("free_bytes", 18446744073709551615ull),
       "\"free_bytes\" is not a count in range"},
      {"rotational_text", with("rotational", "yes"), "\"rotational\" is not true, false or null"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a reason left by an earlier case cannot satisfy this one.
    std::string problem;
    EXPECT_FALSE(results::parse_environment(c.text, problem)) << c.what;
    EXPECT_EQ(problem, c.reason) << c.what;
  }
  // Nulls and unknown fields are fine; deep nesting does not crash.
  std::string problem;
  // The unknown member is spliced in as text: an opening brace, then "future", then the rest of an
  // object whose cpus is null. The result is still a single JSON object.
  EXPECT_TRUE(results::parse_environment(with("rotational", nullptr).substr(0, 1) +
                                             "\"future\": [1], " + with("cpus", nullptr).substr(1),
                                         problem))
      << problem;
  // The brackets balance, so this is valid JSON under an unknown name and must be accepted. A
  // parser that used a stack frame for each of the 20000 levels could run out of stack here.
  std::string deep = "{\"x\": " + std::string(20000, '[') + std::string(20000, ']') + "}";
  EXPECT_TRUE(results::parse_environment(deep, problem)) << problem;
}

// Writes a directory with one results file and the given environment.json.
std::filesystem::path group_dir(const std::filesystem::path& root, const std::string& environment) {
  std::filesystem::path dir = root / "group";
  std::filesystem::create_directories(dir);
  // A real results file gives the group a run to load, so the group exists whatever becomes of its
  // environment.json. The newline before ".txt" is part of the file name.
  std::filesystem::copy_file(
      results_test::fixture_path("ext4-run-1.txt"),
      dir / "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:00:00 2026\n.txt");
  // Empty content leaves the path free, so the caller can put a link, a FIFO or a directory there.
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // anything reads it.
  if (!environment.empty()) std::ofstream(dir / "environment.json") << environment;
  return dir;
}

TEST(Environment, BadFilesAreNamedAndLeftOut) {
  // The too_large banner breaks the 8 KiB text limit as well, but the expected note is about the
  // 64 KiB file limit, so the size has to be checked before the fields.
  struct Case {
    const char* what;
    std::string content;  // empty: made by the case below
    std::string note;     // empty when none is expected
  } cases[] = {
      {"sound", sample_json(), ""},
      {"absent", "", ""},
      {"bad_field", "{\"threads\": \"two\"}", "not used: \"threads\" is not a count in range"},
      {"too_large", "{\"banner\": \"" + std::string(70000, 'x') + "\"}",
       "not used: larger than 64 KiB"},
      {"symbolic_link", "", "not used: cannot open: Too many levels of symbolic links"},
      {"fifo", "", "not used: not a regular file"},
      {"directory", "", "not used: not a regular file"},
  };
  for (const Case& c : cases) {
    // A new directory for each case: copy_file in group_dir throws if the results file is already
    // there.
    results_test::TempDir temp;
    std::filesystem::path dir = group_dir(temp.path(), c.content);
    std::string what = c.what;
    if (what == "symbolic_link") {
      // The link's target is a sound file, so only the link itself can be the reason for the
      // refusal.
      std::ofstream(temp.path() / "elsewhere.json") << sample_json();
      std::filesystem::create_symlink(temp.path() / "elsewhere.json", dir / "environment.json");
    } else if (what == "fifo") {
      // Nothing ever writes to this FIFO, so a loader that opened it for reading in blocking mode
      // would hang the test instead of failing it.
      ASSERT_EQ(::mkfifo((dir / "environment.json").c_str(), 0600), 0);
    } else if (what == "directory") {
      std::filesystem::create_directory(dir / "environment.json");
    }
    std::vector<results::GroupNote> notes;
    auto groups = results::load_groups(
        {dir.string()}, [](const results::LoadedFile&) {}, notes);
    // A bad environment.json must not cost the group its runs. The check is fatal because
    // groups[0] is used next.
    ASSERT_EQ(groups.size(), 1u) << c.what;
    const results::Environment* environment = results::group_environment(groups[0]);
    // Sound and absent files both pass without a note. What tells them apart is the pointer, which
    // is null when the file is absent.
    if (c.note.empty()) {
      EXPECT_TRUE(notes.empty()) << c.what;
      EXPECT_EQ(environment != nullptr, what == "sound") << c.what;
      continue;
    }
    ASSERT_EQ(notes.size(), 1u) << c.what;
    EXPECT_EQ(notes[0].label, (dir / "environment.json").string()) << c.what;
    EXPECT_EQ(notes[0].reason, c.note) << c.what;
    EXPECT_EQ(environment, nullptr) << c.what;
  }
}

TEST(Environment, ShownInTheGroupsListExportsAndChart) {
  results_test::TempDir temp;
  std::filesystem::path dir = group_dir(temp.path(), sample_json());
  std::filesystem::path second = temp.path() / "second";
  std::filesystem::create_directories(second);
  std::filesystem::copy_file(
      results_test::fixture_path("ext4-run-2.txt"),
      second / "results_ulvane_yelb_mac @ UTC time Mon Dec 14 06:00:00 2026\n.txt");
  std::vector<results::GroupNote> notes;
  results::Analysis analysis;
  // The order of the directories matters: the one with an environment comes first, and the table
  // is expected to number it [1].
  analysis.groups = results::load_groups(
      {dir.string(), second.string()}, [](const results::LoadedFile&) {}, notes);
  analysis.statistics = true;
  std::string line = results::environment_line(sample_environment());

  std::ostringstream table, csv, statistics_csv, json, svg;
  // Formats are picked by position: 0 is the table, 1 the CSV and 2 the JSON. Reordering
  // output_formats() breaks this test.
  results::output_formats()[0].write(table, analysis);
  results::output_formats()[1].write(csv, analysis);
  results::statistics_csv(statistics_csv, analysis);
  results::output_formats()[2].write(json, analysis);
  results::write_svg(svg, analysis.groups);
  EXPECT_NE(table.str().find("  [1] " + dir.string() + ": 1 run, 1 thread\n      " + line + "\n"),
            std::string::npos)
      << table.str();

  // The runs' records, then the statistics', as the JSON objects follow
  // each other; "environment" right after "value" in both files,
  // "statistic" last in the second.
  auto objects = nlohmann::json::parse(json.str());
  // object_index is not reset between the two passes. If the runs' CSV had 4 records, the first
  // statistics record would be compared with object 4.
  std::size_t with = 0, without = 0, object_index = 0;
  for (bool statistics : {false, true}) {
    auto records = results_test::parse_csv(statistics ? statistics_csv.str() : csv.str());
    ASSERT_GT(records.size(), 2u);
    const std::vector<std::string>& header = records[0];
    // Returns header.size() for a missing column, which the "statistic" check below uses to say
    // that the runs' CSV has no such column.
    auto column_of = [&](const std::string& name) {
      return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                      header.begin());
    };
    const std::size_t env_column = column_of("environment");
    ASSERT_LT(env_column, header.size());
    EXPECT_EQ(env_column, column_of("value") + 1);
    EXPECT_EQ(column_of("statistic"), statistics ? header.size() - 1 : header.size());
    for (std::size_t i = 1; i < records.size(); i++) {
      // at() throws if the JSON has fewer objects than the CSV files have records; the comparison
      // after the loops catches any left over.
      const auto& object = objects.at(object_index++);
      EXPECT_EQ(object["statistic"].is_null(), !statistics);
      // The first column starts with the group's directory. Neither "group" nor "second" is a
      // prefix of the other, so the match is unambiguous.
      bool first = records[i][0].starts_with(dir.string());
      if (first) {
        with++;
        EXPECT_EQ(records[i][env_column], line);
        EXPECT_EQ(object["environment"]["filesystem"], "ext4");
        EXPECT_EQ(object["environment"]["threads"], 1);
      } else {
        without++;
        EXPECT_EQ(records[i][env_column], "");
        EXPECT_TRUE(object["environment"].is_null());
      }
    }
  }
  EXPECT_EQ(object_index, objects.size());
  // Without these two counts the loop could pass with one of its branches never run.
  EXPECT_GT(with, 0u);
  EXPECT_GT(without, 0u);
  EXPECT_NE(svg.str().find("<text class=\"environment\""), std::string::npos);
  EXPECT_NE(svg.str().find(line), std::string::npos);
}

}  // namespace

// Characters a terminal acts on although they are valid UTF-8: C1 controls
// (U+009B is an 8-bit CSI) and bidirectional controls. environment.json
// keeps them as \u escapes and reads them back; the groups list shows them
// as \xHH bytes and the JSON export as \u escapes. Their neighbours stay.
TEST(Environment, HiddenControlsAreEscapedInJsonAndText) {
  struct Case {
    const char* raw;
    const char* in_json;  // nullptr: kept as it is
    const char* in_text;
  } cases[] = {
      {"\xC2\x80", "\\u0080", "\\xC2\\x80"},
      {"\xC2\x9B", "\\u009B", "\\xC2\\x9B"},
      {"\xC2\x9F", "\\u009F", "\\xC2\\x9F"},
      {"\xE2\x80\xAA", "\\u202A", "\\xE2\\x80\\xAA"},
      {"\xE2\x80\xAE", "\\u202E", "\\xE2\\x80\\xAE"},
      {"\xE2\x81\xA6", "\\u2066", "\\xE2\\x81\\xA6"},
      {"\xE2\x81\xA9", "\\u2069", "\\xE2\\x81\\xA9"},
      {"\xC2\xA0", nullptr, "\xC2\xA0"},          // no-break space
      {"\xE2\x80\xA9", nullptr, "\xE2\x80\xA9"},  // just below U+202A
      {"\xE2\x80\xAF", nullptr, "\xE2\x80\xAF"},  // just above U+202E
      {"\xE2\x81\xA5", nullptr, "\xE2\x81\xA5"},  // just below U+2066
      {"\xE2\x81\xAA", nullptr, "\xE2\x81\xAA"},  // just above U+2069
  };
  for (const Case& c : cases) {
    const std::string raw = c.raw;
    results::Environment hostile = sample_environment();
    // Joined at run time because in a single literal the "4" would be read as another digit of the
    // hex escape before it.
    hostile.filesystem = "ext" + raw + "4";
    hostile.banner = "banner " + raw;
    std::ostringstream file;
    results::write_environment_json(file, hostile);
    const bool escaped = c.in_json != nullptr;
    // Checks both directions: an escaped character must be gone from the file, and a neighbour
    // must still be there as raw bytes.
    EXPECT_EQ(file.str().find(raw) == std::string::npos, escaped) << file.str();
    if (escaped) {
      EXPECT_NE(file.str().find(std::string("\"banner ") + c.in_json), std::string::npos);
    }
    std::string problem;
    auto read = results::parse_environment(file.str(), problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->filesystem, hostile.filesystem);
    EXPECT_EQ(read->banner, hostile.banner);

    results_test::TempDir temp;
    // The group gets the writer's own output, so the character passes through the file and the
    // loader before it reaches the table and the export.
    std::filesystem::path dir = group_dir(temp.path(), file.str());
    std::vector<results::GroupNote> notes;
    results::Analysis analysis;
    analysis.groups = results::load_groups(
        {dir.string()}, [](const results::LoadedFile&) {}, notes);
    analysis.statistics = true;
    std::ostringstream table, json;
    results::output_formats()[0].write(table, analysis);
    results::output_formats()[2].write(json, analysis);
    EXPECT_NE(table.str().find(std::string("      ext") + c.in_text + "4 on"), std::string::npos)
        << table.str();
    EXPECT_EQ(json.str().find(raw) == std::string::npos, escaped);
    if (escaped) {
      EXPECT_NE(json.str().find(std::string("\"ext") + c.in_json + "4\""), std::string::npos);
    }
    auto objects = nlohmann::json::parse(json.str());
    ASSERT_FALSE(objects.empty());
    // Parsing undoes the escapes, so the export must give back the original text in either case.
    EXPECT_EQ(objects[0]["environment"]["filesystem"], hostile.filesystem);
  }
}
