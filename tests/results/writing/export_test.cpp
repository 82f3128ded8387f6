// CSV and JSON hold every figure the report printed, in fixed units: each
// value is checked against the report's own text, independently of how the
// parser places it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "results/model/group_statistics.hpp"
#include "results/writing/csv_writer.hpp"
#include "results/writing/formats.hpp"
#include "results/writing/json_writer.hpp"
#include "support.hpp"

namespace {

using results_test::printed_numbers;

// Checks that the CSV and JSON exports keep the numbers of the reports they come from. For whole
// reports two paths meet: fixtures are parsed, written and read back by read_export, while
// printed_numbers takes the same numbers straight from the report's text, and both lists are
// sorted so that their order does not matter. Hand-made runs then cover quoting, absent fields,
// formula-like cells and values that are not finite. The last tests check streamed JSON against a
// whole dump, statistics against group_statistics, and the ranks and hosts of an MPI run. CSV
// cells are addressed by column number, so a moved column breaks these checks.
struct Value {
  std::string quantity;
  std::string unit;
  double value;
};

// The figures of an export, read back through an independent reader.
std::vector<Value> read_export(const std::string& format, const results::Run& run) {
  std::ostringstream out;
  std::vector<Value> values;
  if (format == "csv") {
    results::write_csv(out, {run});
    auto records = results_test::parse_csv(out.str());
    // The header check ties column 13 to the value before the loop relies on it; at() throws if
    // the output is empty.
    EXPECT_EQ(records.at(0).at(13), "value");
    for (std::size_t i = 1; i < records.size(); i++) {
      EXPECT_EQ(records[i].size(), 14u);
      // Columns 11 to 13 are quantity, unit and value. strtod also accepts inf and nan, which the
      // CSV writer can produce.
      values.push_back(
          {records[i][11], records[i][12], std::strtod(records[i][13].c_str(), nullptr)});
    }
  } else {
    results::write_json(out, {run});
    for (const auto& record : nlohmann::json::parse(out.str())) {
      // get<double>() throws on null, so the JSON branch suits only runs whose values are all
      // finite.
      values.push_back({record["quantity"], record["unit"], record["value"].get<double>()});
    }
  }
  return values;
}

// Every match must carry the expected unit. A quantity that does not occur gives an empty list,
// which equals the list from a report that prints none.
std::vector<double> sorted_values(const std::vector<Value>& values, const std::string& quantity,
                                  const std::string& unit) {
  std::vector<double> out;
  for (const Value& v : values) {
    if (v.quantity == quantity) {
      EXPECT_EQ(v.unit, unit);
      out.push_back(v.value);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The list is taken by value, so scaling and sorting leave the caller's copy alone. A factor of 1
// only sorts.
std::vector<double> sorted_scaled(std::vector<double> numbers, double factor) {
  for (double& n : numbers) n *= factor;
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// A real run of 2 processes, each started as if on a host of its own
// (node0, node1: a UTS and a time namespace per process).
constexpr const char* mpi_fixture = "mpi-run-2-hosts.txt";

class Exports : public testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(Exports, MatchTheReportsPrintedNumbers) {
  auto [format, fixture] = GetParam();
  std::string report = results_test::read_file(results_test::fixture_path(fixture));
  results::LoadedFile file = results_test::load_fixture(fixture);
  std::vector<Value> values = read_export(format, file.run);
  // The total is compared first: the checks by quantity below would not notice a figure exported
  // under some other quantity.
  ASSERT_EQ(values.size(), file.run.figures.size());

  // The comparison is exact, so the writers must print enough digits for a double to come back
  // unchanged from text.
  EXPECT_EQ(sorted_values(values, "file-rate", "files/s"),
            sorted_scaled(printed_numbers(report, "Files/sec."), 1));
  EXPECT_EQ(sorted_values(values, "improvement", "ratio"),
            sorted_scaled(printed_numbers(report, "times."), 1));
  // An MPI report's spans and clock uncertainties both end in "Secs.".
  std::vector<double> seconds = sorted_values(values, "time", "s");
  std::vector<double> clocks = sorted_values(values, "clock-uncertainty", "s");
  seconds.insert(seconds.end(), clocks.begin(), clocks.end());
  // Appending one sorted list to another breaks the order, so the joined list is sorted again.
  std::sort(seconds.begin(), seconds.end());
  EXPECT_EQ(seconds, sorted_scaled(printed_numbers(report, "Secs."), 1));

  // Bytes per second come exactly from the millions of accesses...
  std::vector<double> bytes = sorted_values(values, "byte-rate", "bytes/s");
  std::vector<double> millions = sorted_scaled(printed_numbers(report, "Millions"), 1e6);
  // The loop indexes both lists together, so a difference in length has to end the test here.
  ASSERT_EQ(bytes.size(), millions.size());
  for (std::size_t i = 0; i < bytes.size(); i++) {
    // The margin of 1e-15 of the value is a few units in the last place of a double, room for
    // rounding in the scaling by 1e6 and no more.
    EXPECT_NEAR(bytes[i], millions[i], 1e-15 * millions[i]);
  }
  // ...and agree with MB/sec x 1048576 within two six-digit roundings.
  std::vector<double> megabytes = sorted_scaled(printed_numbers(report, "MB/sec."), 1048576);
  ASSERT_EQ(bytes.size(), megabytes.size());
  for (std::size_t i = 0; i < bytes.size(); i++) {
    // A number rounded to six digits is off by at most 5e-6 of its value, so two such roundings
    // together stay within 1e-5.
    EXPECT_NEAR(bytes[i], megabytes[i], 1e-5 * megabytes[i]) << i;
  }
}

// Two formats times five fixtures make ten tests.
INSTANTIATE_TEST_SUITE_P(Fixtures, Exports,
                         testing::Combine(testing::Values("csv", "json"),
                                          testing::Values("run-1-thread.txt", "run-2-threads.txt",
                                                          "failing-directory.txt", "truncated.txt",
                                                          mpi_fixture)),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names. The extension is cut at the first dot and hyphens are
                           // replaced, so csv with run-1-thread.txt becomes csv_run_1_thread.
                           std::string name =
                               std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// A run whose name holds the characters CSV must quote and bytes JSON cannot
// carry, and a value JSON cannot hold.
results::Run awkward_run() {
  // The thread count is left unset, so the exports also have an absent field to show: an empty
  // cell in CSV, null in JSON.
  results::Run run;
  run.source = "dir,\"q\"/results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt\xFF";
  run.stamp = results::RunStamp{"UTC", "2026-12-14T05:43:19"};
  run.figures.push_back(results::Figure{
      {results::Test::bulk_read, results::Scope::thread, 3, results::Quantity::bytes_per_second},
      std::numeric_limits<double>::infinity(),
      1,
      std::nullopt});
  return run;
}

// The name's newline and invalid byte are escaped, so the record is one
// line; its comma and quotes are quoted as RFC 4180 asks.
TEST(Exports, CsvEscapesAndQuotesNamesAndLeavesAbsentFieldsEmpty) {
  std::ostringstream out;
  results::write_csv(out, {awkward_run()});
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  auto records = results_test::parse_csv(text);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1],
            (std::vector<std::string>{
                "dir,\"q\"/results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\\n.txt\\xFF",
                "ulvane-yelb", "2026-12-14T05:43:19", "UTC", "", "", "bulk-read", "thread", "3", "",
                "", "byte-rate", "bytes/s", "inf"}));
  EXPECT_EQ(results_test::recovered_text(records[1][0]), awkward_run().source);
}

// Text cells a spreadsheet would run as a formula get a leading quote;
// numbers, negative ones included, never change.
TEST(Exports, CsvNeutralisesCellsThatLookLikeFormulas) {
  struct Case {
    std::string source, zone, cell_file, cell_zone;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")/r.txt", "UTC", "'=HYPERLINK(\"http://x\",\"y\")/r.txt",
       "UTC"},
      {"+1/r.txt", "=1+1", "'+1/r.txt", "'=1+1"},
      {"-2/r.txt", "@SUM", "'-2/r.txt", "'@SUM"},
      {"@A1/r.txt", "-x", "'@A1/r.txt", "'-x"},
      // A tab or carriage return is escaped first, and "\t" runs nothing.
      {"\t=1/r.txt", "\r=1", "\\t=1/r.txt", "\\r=1"},
      {"'q/r.txt", "'", "''q/r.txt", "''"},
      {"plain/=r.txt", "CET", "plain/=r.txt", "CET"},
  };
  for (const Case& c : cases) {
    results::Run run;
    run.source = c.source;
    run.stamp = results::RunStamp{c.zone, "2026-12-14T05:43:19"};
    run.threads = 2;
    run.figures.push_back(results::Figure{
        {results::Test::bulk_read, results::Scope::thread, 1, results::Quantity::seconds},
        -1.5,
        1,
        std::nullopt});
    std::ostringstream out;
    results::write_csv(out, {run});
    auto records = results_test::parse_csv(out.str());
    ASSERT_EQ(records.size(), 2u) << c.source;
    EXPECT_EQ(records[1], (std::vector<std::string>{
                              c.cell_file, "ulvane-yelb", "2026-12-14T05:43:19", c.cell_zone, "2",
                              "", "bulk-read", "thread", "1", "", "", "time", "s", "-1.5"}))
        << c.source;
  }
}

TEST(Exports, JsonUsesNullForWhatIsAbsentOrNotFinite) {
  std::ostringstream out;
  results::write_json(out, {awkward_run()});
  auto records = nlohmann::json::parse(out.str());
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  EXPECT_TRUE(record["threads"].is_null());
  // JSON has no notation for infinity, so the value that CSV writes as inf becomes null here.
  EXPECT_TRUE(record["value"].is_null());
  EXPECT_EQ(record["thread"], 3);
  EXPECT_TRUE(record["rank"].is_null());
  EXPECT_TRUE(record["host"].is_null());
  EXPECT_TRUE(record["processes"].is_null());
  EXPECT_EQ(record["program"], "ulvane-yelb");
  EXPECT_EQ(record["zone"], "UTC");
  // The invalid byte becomes U+FFFD; the newline survives as JSON escapes it.
  std::string file = record["file"];
  // Seven bytes are the four of .txt and the three that encode U+FFFD in UTF-8.
  EXPECT_EQ(file.substr(file.size() - 7), ".txt\xEF\xBF\xBD");
  EXPECT_NE(file.find("2026\n.txt"), std::string::npos);
}

// Written record by record, the JSON is byte for byte the document that
// dumping the whole array at once gives.
TEST(Exports, JsonStreamedIsTheWholeDocument) {
  // No runs, one run and two runs cover the empty array, a single record and the separators
  // between records.
  std::vector<std::vector<results::Run>> cases{
      {}, {awkward_run()}, {results_test::load_fixture("run-2-threads.txt").run, awkward_run()}};
  for (const auto& runs : cases) {
    std::ostringstream out;
    results::write_json(out, runs);
    // ordered_json keeps the keys in the order they were written; the plain json type sorts them,
    // and its dump could then differ from the stream.
    const auto document = nlohmann::ordered_json::parse(out.str());
    EXPECT_EQ(out.str(),
              document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n")
        << runs.size();
  }
}

// Groups of real runs: the statistics, the same numbers that
// group_statistics gives the table, follow the runs' own figures in JSON
// and fill a CSV of their own; the runs' CSV holds their figures alone.
TEST(Exports, StatisticsCarryTheSameNumbersAsTheTable) {
  results::Analysis analysis;
  analysis.statistics = true;
  results::Group three{"runs/three", true, {}};
  for (const char* name : {"run-2-threads.txt", "failing-directory.txt", "truncated.txt"}) {
    three.runs.push_back(results_test::load_fixture(name).run);
  }
  analysis.groups = {three,
                     {"one.txt", false, {results_test::load_fixture("run-2-threads.txt").run}}};
  auto stats = results::group_statistics(analysis.groups, analysis.alpha);

  std::ostringstream runs_out, csv_out, json_out;
  results::output_formats()[1].write(runs_out, analysis);
  results::statistics_csv(csv_out, analysis);
  results::output_formats()[2].write(json_out, analysis);
  const std::size_t figures = 48 + 48 + 29 + 48;  // the four runs
  auto runs = results_test::parse_csv(runs_out.str());
  ASSERT_EQ(runs.size(), figures + 1);
  for (const auto& r : runs) ASSERT_EQ(r.size(), 14u);
  EXPECT_EQ(runs[0].back(), "value");
  auto records = results_test::parse_csv(csv_out.str());
  auto objects = nlohmann::json::parse(json_out.str());
  ASSERT_EQ(records.at(0).size(), 15u);
  EXPECT_EQ(records[0][14], "statistic");
  ASSERT_EQ(objects.size() + 1, figures + records.size());
  for (std::size_t i = 0; i < figures; i++) EXPECT_TRUE(objects[i]["statistic"].is_null());

  std::map<std::string, int> per_statistic;
  for (std::size_t i = 1; i < records.size(); i++) {
    const auto& r = records[i];
    const auto& object = objects[figures + i - 1];
    ASSERT_EQ(r.size(), 15u);
    per_statistic[r[14]]++;
    EXPECT_EQ(object["statistic"], r[14]);
    EXPECT_EQ(object["file"], r[0]);
    EXPECT_EQ(r[1], "ulvane-yelb");
    EXPECT_EQ(r[4], "2");
    EXPECT_EQ(r[5], "");
    // Find the figure's statistics by its test, scope, thread and quantity.
    std::size_t group = r[0] == "runs/three" ? 0 : 1;
    const results::Summary* summary = nullptr;
    const results::Difference* difference = nullptr;
    for (const auto& figure : stats) {
      std::string thread =
          figure.key.scope == results::Scope::thread ? std::to_string(figure.key.thread) : "";
      if (results::test_name(figure.key.test) == r[6] &&
          results::scope_name(figure.key.scope) == r[7] && thread == r[8] &&
          results::quantity_name(figure.key.quantity) == r[11]) {
        summary = &*figure.groups[group].summary;
        if (figure.groups[group].difference) difference = &*figure.groups[group].difference;
      }
    }
    ASSERT_NE(summary, nullptr) << r[6] << ' ' << r[7] << ' ' << r[11];
    std::map<std::string, double> expected{{"n", static_cast<double>(summary->n)},
                                           {"median", summary->median},
                                           {"minimum", summary->minimum},
                                           {"maximum", summary->maximum},
                                           {"mean", summary->mean},
                                           {"sd", summary->sd},
                                           {"cv", summary->cv}};
    if (difference) {
      expected["median-change"] = difference->change_percent;
      expected["p-value"] = difference->test.p_value;
      if (difference->verdict != results::Verdict::not_tested) {
        expected["p-holm"] = difference->p_corrected;
      }
      if (difference->ratio) expected["ratio"] = difference->ratio->ratio;
      if (difference->ratio && difference->ratio->low) {
        expected["ratio-low"] = *difference->ratio->low;
        expected["ratio-high"] = *difference->ratio->high;
      }
    }
    ASSERT_EQ(expected.count(r[14]), 1u) << r[14];
    double value = std::strtod(r[13].c_str(), nullptr);
    double want = expected[r[14]];
    if (std::isnan(want)) {
      EXPECT_EQ(r[13], "nan");
      EXPECT_TRUE(object["value"].is_null());
    } else {
      EXPECT_EQ(value, want) << r[14];
      EXPECT_EQ(object["value"].get<double>(), want) << r[14];
    }
  }
  // 48 figures in both groups; change and p only for the second, the
  // corrected p and the ratio for its 30 rates and ratios (not its 18
  // times), and no interval: one run against three cannot reach 0.05 / 30.
  EXPECT_EQ(per_statistic, (std::map<std::string, int>{{"n", 96},
                                                       {"median", 96},
                                                       {"minimum", 96},
                                                       {"maximum", 96},
                                                       {"mean", 96},
                                                       {"sd", 96},
                                                       {"cv", 96},
                                                       {"median-change", 48},
                                                       {"p-value", 48},
                                                       {"p-holm", 30},
                                                       {"ratio", 30}}));
}

// An MPI run's records: the process count, each rank with its own host in
// fields of their own, the program, and each test's aggregate span and
// clock uncertainty as figures.
TEST(Exports, MpiRecordsPairEachRankWithItsHost) {
  const results::LoadedFile file = results_test::load_fixture(mpi_fixture);
  std::ostringstream out;
  results::write_json(out, {file.run});
  const auto records = nlohmann::json::parse(out.str());
  // That makes 72 records: 12 for the single scope and, for each of six tests, two figures for
  // each of 2 ranks, two overall and four aggregate.
  ASSERT_EQ(records.size(), 12u + 6 * (2 * 2 + 2 + 4));
  std::map<std::string, int> per_scope;
  std::map<std::string, int> aggregate_quantities;
  for (const auto& record : records) {
    EXPECT_EQ(record["program"], "ulvane-yelb-mpi");
    EXPECT_EQ(record["processes"], 2);
    EXPECT_EQ(record["threads"], 1);
    EXPECT_TRUE(record["thread"].is_null());
    const std::string scope = record["scope"];
    per_scope[scope]++;
    if (scope == "rank") {
      // The type is asserted first because get<int>() on null would throw. Rank 0 must then be
      // paired with node0 and rank 1 with node1.
      ASSERT_TRUE(record["rank"].is_number_integer());
      EXPECT_EQ(record["host"], "node" + std::to_string(record["rank"].get<int>()));
    } else {
      EXPECT_TRUE(record["rank"].is_null());
      EXPECT_TRUE(record["host"].is_null());
    }
    if (scope == "aggregate") {
      aggregate_quantities[record["quantity"]]++;
      if (record["quantity"] == "clock-uncertainty") {
        EXPECT_EQ(record["unit"], "s");
        // The uncertainty differs from one real run to another, so only its range is checked: from
        // 0 up to less than a second.
        EXPECT_GE(record["value"].get<double>(), 0);
        EXPECT_LT(record["value"].get<double>(), 1);
      }
    }
  }
  EXPECT_EQ(per_scope, (std::map<std::string, int>{
                           {"single", 12}, {"rank", 24}, {"overall", 12}, {"aggregate", 24}}));
  // The counts add up to the 24 aggregate records. The 2 file rates and 4 byte rates together give
  // each of the six tests one rate.
  EXPECT_EQ(aggregate_quantities, (std::map<std::string, int>{{"time", 6},
                                                              {"clock-uncertainty", 6},
                                                              {"file-rate", 2},
                                                              {"byte-rate", 4},
                                                              {"improvement", 6}}));

  // CSV carries the same fields.
  std::ostringstream csv;
  results::write_csv(csv, {file.run});
  const auto rows = results_test::parse_csv(csv.str());
  ASSERT_EQ(rows.size(), records.size() + 1);
  for (std::size_t i = 1; i < rows.size(); i++) {
    const auto& object = records[i - 1];
    EXPECT_EQ(rows[i][5], "2");
    // Columns 9 and 10 are rank and host; what is null in JSON must be an empty cell here.
    EXPECT_EQ(rows[i][9],
              object["rank"].is_null() ? "" : std::to_string(object["rank"].get<int>()));
    EXPECT_EQ(rows[i][10], object["host"].is_null() ? "" : object["host"].get<std::string>());
  }
}

}  // namespace
