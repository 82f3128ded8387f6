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

}  // namespace
