// The built tool as a user runs it: exit statuses, problem messages, real
// results-file names (with their newline) from arguments and from -0 input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support.hpp"

namespace {

using results_test::fixture_path;
using results_test::run_tool;

struct CliCase {
  // Also becomes the test's name through the generator at the end of the list, so it must be
  // unique and hold only letters, digits and underscores, as GoogleTest requires.
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string out;  // expected somewhere in standard output
  std::string err;  // expected somewhere in standard error
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.what; }

class Cli : public testing::TestWithParam<CliCase> {};

// Runs the tool once per case. Both texts are looked for as substrings, so a case pins the part
// that matters and leaves the rest of the output free.
TEST_P(Cli, ExitsAndReportsAsDocumented) {
  const CliCase& c = GetParam();
  results_test::ToolResult result = run_tool(c.args);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
  EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Usage, Cli,
    testing::Values(
        CliCase{"help", {"--help"}, 0, "Usage: ulvane-yelb-results", ""},
        CliCase{"version", {"--version"}, 0, "ulvane-yelb-results 0.", ""},
        CliCase{"no_files", {}, 2, "", "no results files given"},
        CliCase{"null_separated_but_no_names", {"-0"}, 1, "", "no file names on standard input"},
        CliCase{"unknown_option", {"--bogus", fixture_path("run-1-thread.txt")}, 2, "", "--bogus"},
        CliCase{"csv_and_json",
                {"--csv", "--json", fixture_path("run-1-thread.txt")},
                2,
                "",
                "--csv and --json cannot be given together"},
        CliCase{"nothing_usable",
                {fixture_path("empty.txt"), fixture_path("not-results.txt"),
                 fixture_path("no-such-file.txt"), RESULTS_FIXTURES},
                1,
                "",
                "empty.txt: empty file\n"},
        CliCase{"not_results_lines",
                {fixture_path("not-results.txt")},
                1,
                "",
                "not-results.txt:1: unrecognised line \"Filesystem"},
        CliCase{"missing_file",
                {fixture_path("no-such-file.txt")},
                1,
                "",
                "no-such-file.txt: cannot open: No such file or directory"},
        CliCase{"directory_without_results_files",
                {RESULTS_FIXTURES},
                1,
                "",
                "fixtures: no results files (results_ulvane_yelb_mac @ ...) in it\n"},
        CliCase{"alpha_out_of_range",
                {"--alpha", "0.7", fixture_path("run-1-thread.txt")},
                2,
                "",
                "--alpha"},
        CliCase{"unknown_correction",
                {"--correction", "bonferroni", fixture_path("run-1-thread.txt")},
                2,
                "",
                "--correction"},
        // Without correction there is no corrected column.
        CliCase{"no_correction",
                {"--stats", "--correction", "none", fixture_path("run-1-thread.txt"),
                 fixture_path("run-2-threads.txt")},
                0,
                "Verdicts on each p alone (no correction) at 0.05",
                ""},
        // NaN passes every comparison of a range check; inf is out of range.
        CliCase{"alpha_nan",
                {"--alpha", "nan", fixture_path("run-1-thread.txt")},
                2,
                "",
                "--alpha: Value nan is not a finite number"},
        CliCase{"alpha_negative_nan",
                {"--alpha=-nan", fixture_path("run-1-thread.txt")},
                2,
                "",
                "--alpha"},
        CliCase{"alpha_infinite",
                {"--alpha", "inf", fixture_path("run-1-thread.txt")},
                2,
                "",
                "--alpha"},
        CliCase{"statistics_asked_for_files",
                {"--stats", fixture_path("run-1-thread.txt"), fixture_path("truncated.txt")},
                0,
                "  [2] truncated.txt, 2 threads\n",
                ""},
        CliCase{"partly_usable",
                {fixture_path("truncated.txt"), fixture_path("empty.txt")},
                0,
                "[1] truncated.txt, 2 threads",
                "truncated.txt:70: unrecognised line"},
        // The runs' CSV holds no statistics; asked for, they need their file.
        CliCase{"statistics_with_csv_need_their_file",
                {"--csv", "--stats", fixture_path("run-1-thread.txt")},
                2,
                "",
                "ulvane-yelb-results: --stats with --csv: the statistics go to a file of their "
                "own, --stats-csv FILE (see --help)\n"},
        CliCase{"unwritable_statistics_file",
                {"--stats-csv", "/nonexistent-dir/stats.csv", fixture_path("run-1-thread.txt")},
                1,
                "[1] run-1-thread.txt",
                "cannot write /nonexistent-dir/stats.csv"},
        CliCase{"unwritable_output",
                {"--csv", "-o", "/nonexistent-dir/out.csv", fixture_path("run-1-thread.txt")},
                1,
                "",
                "cannot write /nonexistent-dir/out.csv"},
        // The CSV still goes out; the exit status tells of the chart.
        CliCase{"unwritable_chart_only",
                {"--csv", "--svg", "/nonexistent-dir/chart.svg", fixture_path("run-1-thread.txt")},
                1,
                "file,program,time,zone,threads,processes,test,scope,thread,rank,host,quantity,"
                "unit,value\n",
                "cannot write /nonexistent-dir/chart.svg"}),
    [](const auto& info) { return std::string(info.param.what); });

// Opening a FIFO for reading normally blocks until some process opens it for writing. Nobody does
// so here, so a tool that simply opened its arguments would hang this test instead of failing it.
TEST(CliFiles, RefusesAFifoWithoutWaitingForAWriter) {
  results_test::TempDir dir;
  std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  results_test::ToolResult result = run_tool({fifo, fixture_path("run-1-thread.txt")});
  // The second argument is a usable run, so the refused one costs a message and not the status.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, fifo + ": not a regular file\n");
}

TEST(CliFiles, BoundsTheNamesReadFromStandardInput) {
  // 16 << 20 is 16777216 bytes, exactly 16 MiB; the NUL added next takes the input one byte past
  // the bound.
  std::string names(16u << 20, 'x');
  names += '\0';
  results_test::ToolResult result = run_tool({"-0"}, names);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ulvane-yelb-results: more than 16 MiB of file names on standard input\n");
}

// Every file the tool writes is a regular file at the name given: a
// symbolic link there is not followed (its target is left as it was), a
// FIFO is refused without waiting for a reader, a directory or a device
// is refused; a regular file is replaced whole.
TEST(CliFiles, WritesRegularFilesOnly) {
  struct Place {
    const char* what;
    const char* reason;  // empty: written
  } places[] = {{"link to a file", "a symbolic link, not followed"},
                {"dangling link", "a symbolic link, not followed"},
                {"fifo", "not a regular file"},
                {"directory", "a directory"},
                {"device", "not a regular file"},
                {"longer file", ""}};
  const std::vector<std::vector<std::string>> outputs{
      {"--csv", "-o"}, {"--svg"}, {"--stats-csv"}, {"--json", "-o"}};
  for (const std::vector<std::string>& output : outputs) {
    for (const Place& place : places) {
      SCOPED_TRACE(output.back() + " to a " + place.what);
      results_test::TempDir dir;
      const std::filesystem::path target = dir.path() / "target";
      std::string name = (dir.path() / "out").string();
      const std::string old(100000, 'x');
      const std::string what = place.what;
      if (what == "link to a file" || what == "dangling link") {
        if (what == "link to a file") std::ofstream(target, std::ios::binary) << old;
        std::filesystem::create_symlink(target, name);
      } else if (what == "fifo") {
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      } else if (what == "directory") {
        std::filesystem::create_directory(name);
      } else if (what == "device") {
        name = "/dev/null";
      } else {
        std::ofstream(name, std::ios::binary) << old;
      }
      std::vector<std::string> args = output;
      args.push_back(name);
      args.push_back(fixture_path("run-2-threads.txt"));
      const results_test::ToolResult result = run_tool(args);
      if (*place.reason == '\0') {
        EXPECT_EQ(result.status, 0) << result.err;
        // The same bytes as written to a fresh name.
        const std::string fresh = (dir.path() / "fresh").string();
        args[output.size()] = fresh;
        ASSERT_EQ(run_tool(args).status, 0);
        EXPECT_EQ(results_test::read_file(name), results_test::read_file(fresh));
        continue;
      }
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(
          result.err.find("ulvane-yelb-results: cannot write " + name + ": " + place.reason + "\n"),
          std::string::npos)
          << result.err;
      if (what == "link to a file") {
        EXPECT_EQ(results_test::read_file(target), old);
      } else if (what == "dangling link") {
        EXPECT_FALSE(std::filesystem::exists(target));
      }
    }
  }
}

// A count written in a file sizes nothing: the file is unusable, at once.
TEST(CliFiles, RefusesAProcessCountTheFileCannotBack) {
  results_test::TempDir dir;
  std::string file = (dir.path() / "count.txt").string();
  // 2147483647 is the largest 32-bit signed int, so the count itself can be parsed. Storage
  // reserved for that many processes would run to gigabytes, while the file has a single host
  // line.
  std::ofstream(file, std::ios::binary) << "Process(es): 2147483647\nRank:0 Host: vm\n";
  results_test::ToolResult result = run_tool({file});
  EXPECT_EQ(result.status, 1);
  // The whole of standard error is compared, so the order counts too: the line's problem, then the
  // file's, then the tool's closing message.
  EXPECT_EQ(result.err, file +
                            ":1: process count 2147483647 with only 1 host line: the file "
                            "cannot back it\n" +
                            file +
                            ": no benchmark figures: not a results file\n"
                            "ulvane-yelb-results: no figures could be read\n");
}

// Real names: "results_ulvane_yelb_mac @ UTC time ... 2026" newline ".txt".
class RealNames : public testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so every test starts with its own
  // directory and fresh copies of both runs.
  void SetUp() override {
    const char* names[][2] = {
        {"run-1-thread.txt", "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt"},
        {"run-2-threads.txt", "results_ulvane_yelb_mac @ UTC time Mon Dec  7 06:06:35 2026\n.txt"}};
    for (auto& [fixture, name] : names) {
      std::filesystem::path path = dir_.path() / name;
      std::filesystem::copy_file(fixture_path(fixture), path);
      paths_.push_back(path.string());
    }
  }
  results_test::TempDir dir_;
  // In the order of the table above: paths_[0] is the run with 1 thread, paths_[1] the one with 2.
  // The tests rely on this.
  std::vector<std::string> paths_;
};

TEST_F(RealNames, ComeFromArgumentsAndFromNulSeparatedInput) {
  std::string list = paths_[0] + '\0' + paths_[1];  // no final NUL, as some tools write
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {{{"--csv", paths_[0], paths_[1]}, ""},
               {{"--csv", "-0"}, list},
               {{"--csv", "-0", paths_[0]}, std::string("\0", 1) + paths_[1] + '\0'}};
  for (const Case& c : cases) {
    results_test::ToolResult result = run_tool(c.args, c.input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    auto records = results_test::parse_csv(result.out);
    ASSERT_EQ(records.size(), 1u + 36u + 48u);
    EXPECT_EQ(results_test::recovered_text(records[1][0]), paths_[0]);
    EXPECT_EQ(records[1][2], "2026-12-14T05:43:19");
    EXPECT_EQ(records[1][3], "UTC");
    EXPECT_EQ(results_test::recovered_text(records.back()[0]), paths_[1]);
    EXPECT_EQ(records.back()[2], "2026-12-07T06:06:35");
  }
}

TEST_F(RealNames, WritesToFilesOnRequest) {
  std::string json = (dir_.path() / "figures.json").string();
  std::string svg = (dir_.path() / "chart.svg").string();
  results_test::ToolResult result = run_tool({"--json", "-o", json, "--svg", svg, paths_[0]});
  ASSERT_EQ(result.status, 0) << result.err;
  // With -o the figures go to the file, so nothing may remain on standard output.
  EXPECT_EQ(result.out, "");
  // rfind with position 0 can match at the very start only, which makes this a test of how the
  // file begins.
  EXPECT_EQ(results_test::read_file(json).rfind("[\n  {\n    \"file\": ", 0), 0u);
  // The closing tag comes last in an SVG, so finding it shows that the chart was written to its
  // end.
  EXPECT_NE(results_test::read_file(svg).find("</svg>"), std::string::npos);
}

TEST_F(RealNames, ProblemsNameTheFileOnOneLine) {
  std::filesystem::path broken =
      dir_.path() / "results_ulvane_yelb_mac @ UTC time Mon Dec 14 07:00:00 2026\n.txt";
  std::filesystem::copy_file(fixture_path("truncated.txt"), broken);
  results_test::ToolResult result = run_tool({broken.string()});
  // The lines before the unrecognised one still give figures, so the problem is reported without
  // failing the run.
  EXPECT_EQ(result.status, 0);
  // The doubled backslash stands for a backslash and the letter n: the name's real newline must be
  // printed escaped, or the message would break in two.
  EXPECT_NE(result.err.find("07:00:00 2026\\n.txt:70: unrecognised line"), std::string::npos)
      << result.err;
}

// Two directories of runs with real names: a with two 2-thread runs (and
// a file that is not a run), b with two failing 2-thread runs and a
// 1-thread run. a's name holds a comma, so its records quote it.
std::pair<std::filesystem::path, std::filesystem::path> make_groups(
    const std::filesystem::path& in) {
  std::filesystem::path a = in / "a,disk", b = in / "b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  const char* times[] = {"05:00:00", "06:00:00"};
  for (const char* time : times) {
    std::string name =
        std::string("results_ulvane_yelb_mac @ UTC time Mon Dec 14 ") + time + " 2026\n.txt";
    std::filesystem::copy_file(fixture_path("run-2-threads.txt"), a / name);
    std::filesystem::copy_file(fixture_path("failing-directory.txt"), b / name);
  }
  std::filesystem::copy_file(fixture_path("run-1-thread.txt"),
                             b / "results_ulvane_yelb_mac @ UTC time Mon Dec 14 07:00:00 2026.txt");
  std::filesystem::copy_file(fixture_path("run-1-thread.txt"), a / "notes.txt");  // not a run
  return {a, b};
}

// Directories of runs: groups with statistics, and a group that mixes
// thread counts split with a note.
TEST_F(RealNames, DirectoriesAreGroupsWithStatistics) {
  const auto [a, b] = make_groups(dir_.path());
  results_test::ToolResult result = run_tool({a.string(), b.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, b.string() +
                            ": runs with different thread counts (1 thread, 2 threads): their "
                            "figures are kept apart by thread count\n");
  for (std::string expected :
       {"  [1] " + a.string() + ": 2 runs, 2 threads\n",
        "  [2] " + b.string() +
            " [1 thread]: 1 run, 1 thread (no group of its thread count to compare with)\n",
        "  [3] " + b.string() + " [2 threads]: 2 runs, 2 threads (against [1])\n",
        std::string("  median  "), std::string("  p-holm  "),
        std::string(" ratio  low  high  verdict\n"),
        // Two runs against two cannot reach an interval at 0.05 / 30.
        std::string("  356.333    -     -  too few runs: 7 per group needed\n"),
        // 30 rates and ratios compared: 2 / C(2n, n) must pass 0.05 / 30.
        std::string(" figures compared hold"),
        std::string("  too few runs: 7 per group needed\n")}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
}

// What line tools need of the export: every line one record with the
// header's field count, as many lines as figures, and each record's file
// field taken back (manual's rule) to the name of a file on disk.
TEST_F(RealNames, CsvExportIsOneRecordALine) {
  const auto [a, b] = make_groups(dir_.path());
  // Each run a group of its own: the export holds the runs' figures alone.
  std::vector<std::string> args{"--csv", "-o", (dir_.path() / "runs.csv").string()};
  std::map<std::string, int> expected;
  for (const std::filesystem::path& group : {a, b}) {
    for (const auto& entry : std::filesystem::directory_iterator(group)) {
      if (entry.path().filename() == "notes.txt") continue;
      args.push_back(entry.path().string());
      // The 2-thread runs have 48 figures, the 1-thread run 36.
      expected[entry.path().string()] = args.back().find('\n') != std::string::npos ? 48 : 36;
    }
  }
  results_test::ToolResult result = run_tool(args);
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream lines(results_test::read_file(args[2]));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const std::vector<std::string> header = results_test::parse_csv(line + '\n').at(0);
  EXPECT_EQ(header.front(), "file");
  EXPECT_EQ(header.back(), "value");
  std::map<std::string, int> per_file;
  while (std::getline(lines, line)) {
    const auto records = results_test::parse_csv(line + '\n');
    ASSERT_EQ(records.size(), 1u) << line;
    ASSERT_EQ(records[0].size(), header.size()) << line;
    per_file[results_test::recovered_text(records[0][0])]++;
  }
  EXPECT_EQ(per_file, expected);
}

// With statistics, each CSV has one shape: runs.csv one record per figure
// of a run, stats.csv one per statistic of a group; both one record a
// line. The statistics file is the same beside the table.
TEST_F(RealNames, CsvStatisticsGoToAFileOfTheirOwn) {
  const auto [a, b] = make_groups(dir_.path());
  const std::string runs = (dir_.path() / "runs.csv").string();
  const std::string stats = (dir_.path() / "stats.csv").string();
  results_test::ToolResult result =
      run_tool({"--csv", "-o", runs, "--stats-csv", stats, a.string(), b.string()});
  ASSERT_EQ(result.status, 0) << result.err;

  // Each line as a record of its own, with the header's field count.
  const auto records_of = [](const std::string& file) {
    std::istringstream lines(results_test::read_file(file));
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(lines, line);) {
      const auto parsed = results_test::parse_csv(line + '\n');
      EXPECT_EQ(parsed.size(), 1u) << line;
      if (parsed.size() != 1) continue;
      if (!records.empty()) {
        EXPECT_EQ(parsed[0].size(), records[0].size()) << line;
      }
      records.push_back(parsed[0]);
    }
    return records;
  };
  const auto figures = records_of(runs);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures[0].back(), "value");
  EXPECT_EQ(figures.size(), 1u + 4 * 48 + 36);
  for (std::size_t i = 1; i < figures.size(); i++) {
    EXPECT_TRUE(std::filesystem::is_regular_file(results_test::recovered_text(figures[i][0])))
        << figures[i][0];
  }

  const auto statistics = records_of(stats);
  ASSERT_FALSE(statistics.empty());
  ASSERT_EQ(statistics[0].back(), "statistic");
  ASSERT_EQ(statistics[0].size(), figures[0].size() + 1);
  std::map<std::string, int> runs_counted;  // per group, the figures its n counts
  for (std::size_t i = 1; i < statistics.size(); i++) {
    if (statistics[i].back() == "n") runs_counted[results_test::recovered_text(statistics[i][0])]++;
  }
  EXPECT_EQ(runs_counted, (std::map<std::string, int>{{a.string(), 48},
                                                      {b.string() + " [1 thread]", 36},
                                                      {b.string() + " [2 threads]", 48}}));

  const std::string alone = (dir_.path() / "alone.csv").string();
  result = run_tool({"--stats-csv", alone, a.string(), b.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Groups:\n"), std::string::npos);
  EXPECT_EQ(results_test::read_file(alone), results_test::read_file(stats));
}

}  // namespace
