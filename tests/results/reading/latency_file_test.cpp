// latency.csv written and read back, and the rows a reader must refuse.
#include <gtest/gtest.h>

#include <sstream>

#include "results/reading/latency_file.hpp"
#include "results/writing/latency_files.hpp"

namespace {

using namespace results::latency;
using results::Scope;
using RTest = results::Test;

TEST(LatencyFile, RowsReadBackAsWritten) {
  const std::vector<Row> rows{
      {"a,b", RTest::files_streams, Scope::single, 0, 0, 2, bucket_of(6300), {3, 18900}},
      {"=x", RTest::files_descriptors, Scope::overall, 7, 9, 12, 5, {2, 10}},
      {"a,b",
       RTest::bytewise_write,
       Scope::single,
       8,
       3,
       4,
       overflow_bucket,
       {1, std::uint64_t{1} << 40}},
  };
  std::ostringstream text;
  write_latency_csv(text, rows);
  const LatencyRows read = parse_latency_csv(text.str(), {"a,b", "=x"});
  EXPECT_TRUE(read.refused.empty());
  EXPECT_TRUE(read.problems.empty()) << read.problems.front();
  ASSERT_EQ(read.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); i++) {
    EXPECT_EQ(read.rows[i].directory, rows[i].directory);
    EXPECT_EQ(read.rows[i].test, rows[i].test);
    EXPECT_EQ(read.rows[i].scope, rows[i].scope);
    EXPECT_EQ(read.rows[i].call, rows[i].call);
    EXPECT_EQ(read.rows[i].batch, rows[i].batch);
    EXPECT_EQ(read.rows[i].rounds, rows[i].rounds);
    EXPECT_EQ(read.rows[i].bucket, rows[i].bucket);
    EXPECT_EQ(read.rows[i].cell.count, rows[i].cell.count);
    EXPECT_EQ(read.rows[i].cell.sum_ns, rows[i].cell.sum_ns);
  }
}

TEST(LatencyFile, RowsThatContradictTheSchemeAreLeftOutAndTold) {
  const std::string header = std::string(latency_csv_header) + "\n";
  struct Case {
    std::string row;
    std::string reason;
  } cases[] = {
      {"c,files-streams,single,open-output,0,1,5,5,6,1,5",
       "a directory the comparison does not name"},
      {"a,bulk-read,single,open,0,1,5,5,6,1,5", "a test and call without latency figures"},
      {"a,files-streams,single,open,0,1,5,5,6,1,5", "a test and call without latency figures"},
      // The bulk calls come from blocks.csv, never from latency.csv.
      {"a,bulk-read,single,read,0,1,5,5,6,1,5", "a test and call without latency figures"},
      {"a,files-streams,thread,remove,0,1,5,5,6,1,5", "a scope other than single or overall"},
      {"a,files-streams,single,remove,0,0,5,5,6,1,5", "rounds that are not a count from 1"},
      {"a,files-streams,single,remove,10,1,5,5,6,1,5", "a batch that is not one of 0 to 9"},
      {"a,files-streams,single,remove,0,1,3969,5,6,1,5", "a bucket that is not one of 0 to 3968"},
      {"a,files-streams,single,remove,0,1,5,4,6,1,5",
       "bucket bounds that are not the bucket's own"},
      {"a,files-streams,single,remove,0,1,5,5,,1,5", "bucket bounds that are not the bucket's own"},
      {"a,files-streams,single,remove,0,1,5,5,6,0,0", "a count or sum that is not a whole number"},
      {"a,files-streams,single,remove,0,1,5,5,6,-1,5", "a count or sum that is not a whole number"},
      {"a,files-streams,single,remove,0,1,5,5,6,2,12", "a sum that its count and the bucket's"},
      {"a,files-streams,single,remove,0,1,5,5,6,18446744073709551615,18446744073709551615",
       "a sum that its count and the bucket's"},
      {"a,files-streams,single,remove,0,1,5,5,6,1", "10 fields where 11 belong"},
      {"a,files-streams,single,remove,0,1,5,5,6,1,5,7", "12 fields where 11 belong"},
  };
  for (const Case& c : cases) {
    const LatencyRows read = parse_latency_csv(
        header + "a,files-streams,single,remove,0,1,5,5,6,1,5\n" + c.row + "\n", {"a", "b"});
    ASSERT_EQ(read.rows.size(), 1u) << c.row;
    ASSERT_EQ(read.problems.size(), 1u) << c.row;
    EXPECT_NE(read.problems[0].find(c.reason), std::string::npos)
        << c.row << ": " << read.problems[0];
  }
  const LatencyRows repeated =
      parse_latency_csv(header +
                            "a,files-streams,single,remove,0,1,5,5,6,1,5\na,files-streams,single,"
                            "remove,0,1,5,5,6,1,5\n",
                        {"a"});
  EXPECT_EQ(repeated.rows.size(), 1u);
  ASSERT_EQ(repeated.problems.size(), 1u);
  EXPECT_NE(repeated.problems[0].find("a bucket already read"), std::string::npos);
  EXPECT_NE(parse_latency_csv("directory,test\n", {"a"}).refused, "");
}

// Rows each sound alone whose counts or sums, merged with the rows kept
// before them, would pass 2^64 - 1: the second is left out and told, and
// the rows kept add up without wrapping.
TEST(LatencyFile, RowsWhoseMergeWouldWrapAreLeftOut) {
  const std::string header = std::string(latency_csv_header) + "\n";
  struct Case {
    const char* name;
    std::string first;
    std::string second;
    std::string reason;
  } cases[] = {
      {"counts of 2^63 in two batches",
       "a,files-streams,single,remove,0,1,0,0,1,9223372036854775808,0",
       "a,files-streams,single,remove,1,1,0,0,1,9223372036854775808,0",
       "a count that would carry the file's calls past 2^64 - 1"},
      // The calls past the last bucket add up over every distribution.
      {"counts of 2^63 in two directories",
       "a,files-streams,single,remove,0,1,0,0,1,9223372036854775808,0",
       "b,files-descriptors,overall,open,0,1,0,0,1,9223372036854775808,0",
       "a count that would carry the file's calls past 2^64 - 1"},
      {"sums of 2^63 in the last bucket",
       "a,files-streams,single,remove,0,1,3968,137438953472,,1,9223372036854775808",
       "a,files-streams,single,remove,1,1,3968,137438953472,,1,9223372036854775808",
       "a sum that would carry its call's nanoseconds in its directory past 2^64 - 1"},
  };
  for (const Case& c : cases) {
    const LatencyRows read =
        parse_latency_csv(header + c.first + "\n" + c.second + "\n", {"a", "b"});
    ASSERT_EQ(read.rows.size(), 1u) << c.name;
    ASSERT_EQ(read.problems.size(), 1u) << c.name;
    EXPECT_EQ(read.problems[0], "3: " + c.reason) << c.name;
  }
  // Sums of 2^63 in two directories, or two calls, do not merge: both kept.
  const LatencyRows apart = parse_latency_csv(
      header +
          "a,files-streams,single,remove,0,1,3968,137438953472,,1,9223372036854775808\n"
          "b,files-streams,single,remove,0,1,3968,137438953472,,1,9223372036854775808\n"
          "a,files-streams,single,open-input,0,1,3968,137438953472,,1,9223372036854775808\n",
      {"a", "b"});
  EXPECT_EQ(apart.rows.size(), 3u);
  EXPECT_TRUE(apart.problems.empty());
  // A repeated row left out is not counted in the totals: the row after
  // it still fits.
  const LatencyRows repeated =
      parse_latency_csv(header +
                            "a,files-streams,single,remove,0,1,0,0,1,9223372036854775808,0\n"
                            "a,files-streams,single,remove,0,1,0,0,1,9223372036854775808,0\n"
                            "a,files-streams,single,remove,1,1,0,0,1,9223372036854775807,0\n",
                        {"a"});
  EXPECT_EQ(repeated.rows.size(), 2u);
  ASSERT_EQ(repeated.problems.size(), 1u);
  EXPECT_NE(repeated.problems[0].find("a bucket already read"), std::string::npos);
}

}  // namespace

namespace {

// An MPI job's latency.csv: every process's rows, then one host's, each
// ending in its host; read back apart, and a host the comparison does not
// name, or a row without its host field, left out.
TEST(LatencyFile, AJobsRowsKeepTheirHosts) {
  const std::vector<Row> all{
      {"a", RTest::files_streams, Scope::all_clients, 0, 0, 2, bucket_of(6300), {3, 18900}}};
  std::vector<Row> hosts{
      {"a", RTest::files_streams, Scope::all_clients, 0, 0, 2, bucket_of(6300), {1, 6300}},
      {"a", RTest::files_streams, Scope::all_clients, 0, 0, 2, bucket_of(6300), {2, 12600}}};
  hosts[0].host = "gnode1";
  hosts[1].host = "=gnode2";  // a host name read back through the spreadsheet guard
  std::ostringstream text;
  write_latency_csv(text, all, hosts, true);
  const std::vector<std::string> names{"gnode1", "gnode1", "=gnode2"};
  const LatencyRows read = parse_latency_csv(text.str(), {"a"}, names);
  ASSERT_TRUE(read.refused.empty()) << read.refused;
  ASSERT_EQ(read.rows.size(), 3u);
  EXPECT_EQ(read.rows[0].host, "");
  EXPECT_EQ(read.rows[1].host, "gnode1");
  EXPECT_EQ(read.rows[2].host, "=gnode2");
  EXPECT_EQ(read.rows[2].cell.count, 2u);
  // The same bucket of every process and of each host is no repeat.
  EXPECT_TRUE(read.problems.empty()) << read.problems.front();

  // One client's file is not a job's, nor a job's one client's.
  EXPECT_FALSE(parse_latency_csv(text.str(), {"a"}).refused.empty());
  std::ostringstream plain;
  write_latency_csv(plain, all);
  EXPECT_FALSE(parse_latency_csv(plain.str(), {"a"}, names).refused.empty());

  const std::string header = std::string(latency_csv_header_of_clients) + "\n";
  struct Case {
    const char* row;
    const char* reason;
  } cases[] = {
      {"a,files-streams,all-clients,open-output,0,1,5,5,6,1,5,gnode9",
       "a host the comparison does not name"},
      {"a,files-streams,all-clients,open-output,0,1,5,5,6,1,5", "11 fields where 12 belong"},
  };
  for (const Case& c : cases) {
    const LatencyRows bad = parse_latency_csv(header + c.row + "\n", {"a"}, names);
    EXPECT_TRUE(bad.rows.empty()) << c.row;
    ASSERT_EQ(bad.problems.size(), 1u) << c.row;
    EXPECT_NE(bad.problems.front().find(c.reason), std::string::npos) << bad.problems.front();
  }
}

}  // namespace
