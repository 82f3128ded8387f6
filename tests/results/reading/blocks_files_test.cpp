// blocks.csv and comparison.json: what the writers write reads back
// exactly, and hostile files are refused or their bad rows left out.
#include "results/reading/blocks_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "blocks_support.hpp"
#include "results/writing/blocks_files.hpp"
#include "support.hpp"

namespace {

using results::Scope;
using FigureTest = results::Test;
namespace blocks = results::blocks;

// Labels as hostile as a folder name may be.
const std::vector<std::string> labels{"disk, \"fast\"", "new\nline"};

// Most tests below start from this comparison. The JSON tests also search its written text for
// values set here, such as "alpha": 0.01, "threads": 3 and "rounds": 3, so a value changed here
// has to be changed in their replacement strings too.
blocks::BlocksComparison sample() {
  blocks::BlocksComparison comparison;
  comparison.directories = labels;
  // In order: alpha, margin_percent, precision_percent, as the read-back in the first test shows.
  comparison.settings = {0.01, 2.5, 1};
  comparison.threads = 3;
  comparison.time_budget_seconds = 120;
  // 0.1 has no exact binary form and is compared with EXPECT_EQ after reading, so the text written
  // for it has to parse to the very same double.
  comparison.block_seconds = 0.1;
  comparison.stopped_by = SIGINT;
  // The last two numbers are share_seconds and seconds. The entry below ends with rounds,
  // left_seconds and needed_seconds. All five numbers differ, so a writer or reader that mixed up
  // two of the fields fails the round trip.
  comparison.overruns.push_back({FigureTest::bytewise_read, Scope::overall, 8.25, 9.5});
  comparison.unfinished.push_back({FigureTest::files_streams, Scope::single, 3, 4.5, 6.25});
  // The 3 is the thread count and has to agree with comparison.threads: an overall row's rate
  // covers the whole team, and the parser checks it against threads x count / seconds. With count
  // 1000 over 60 s that is 3 x 1000 / 60 = 50.
  comparison.blocks = results_test::blocks_table(results_test::hand_series(), labels,
                                                 FigureTest::bulk_write, Scope::overall, 3);
  return comparison;
}

// Every field of a block alike, the doubles exactly.
bool same_block(const blocks::Block& a, const blocks::Block& b) {
  // The comparison uses ==, so a block with a NaN in it would not even equal itself. The last four
  // fields have no column in a one-client file; there they match only if the parser leaves them as
  // the hand-made blocks have them. A field added to Block needs a line here, or the round trips
  // stop covering it.
  return a.directory == b.directory && a.test == b.test && a.scope == b.scope &&
         a.round == b.round && a.position == b.position && a.count == b.count &&
         a.seconds == b.seconds && a.rate == b.rate && a.round_seconds == b.round_seconds &&
         a.rate_sum == b.rate_sum && a.last_rank == b.last_rank &&
         a.slowest_to_median == b.slowest_to_median && a.clock_uncertainty == b.clock_uncertainty;
}

// Leaves out write_blocks_csv's third argument and so gets the form of one client's comparison.
// The tests of a job's rows pass true themselves.
std::string csv_of(const std::vector<blocks::Block>& rows) {
  std::ostringstream out;
  blocks::write_blocks_csv(out, rows);
  return out.str();
}

// The two files split the comparison between them: the rows travel in the CSV, the settings and
// what was cut short in the JSON. The CSV parser is therefore handed the labels and the thread
// count, which it needs to recognise a row's directory and to check a team's rate.
TEST(BlocksFiles, WhatIsWrittenReadsBackExactly) {
  const blocks::BlocksComparison written = sample();
  const std::string csv = csv_of(written.blocks);
  // The writer puts out nine columns. The eight-column header without round_seconds is still read,
  // as the hand-written files in the tests below show.
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "directory,test,scope,round,position,count,seconds,rate,round_seconds");
  // The label disk, "fast" holds a comma and quotes, so the field is wrapped in quotes and each
  // inner quote is doubled. The leading newline ties the match to the start of a row. The rate is
  // 3 threads x 1000 / 60 s = 50, and the final 0 is round_seconds.
  EXPECT_NE(csv.find("\n\"disk, \"\"fast\"\"\",bulk-write,overall,2,0,1000,60,50,0\n"),
            std::string::npos)
      << csv.substr(0, 400);
  const blocks::BlocksTable table = blocks::parse_blocks_csv(csv, labels, 3);
  EXPECT_EQ(table.rows_left_out, 0u) << (table.problems.empty() ? "" : table.problems[0]);
  // An ASSERT, because the loop below indexes both vectors by the same i and would run past the
  // shorter one.
  ASSERT_EQ(table.rows.size(), written.blocks.size());
  for (std::size_t i = 0; i < table.rows.size(); i++)
    EXPECT_TRUE(same_block(table.rows[i], written.blocks[i])) << "row " << i;

  std::ostringstream json;
  blocks::write_comparison_json(json, written, blocks::analyse(written));
  std::string problem;
  const std::optional<blocks::BlocksComparison> read =
      blocks::parse_comparison_json(json.str(), problem);
  ASSERT_TRUE(read) << problem << '\n' << json.str();
  // The second label holds a newline, so this also shows that the JSON escaping is undone on
  // reading.
  EXPECT_EQ(read->directories, labels);
  EXPECT_EQ(read->settings.alpha, 0.01);
  EXPECT_EQ(read->settings.margin_percent, 2.5);
  EXPECT_EQ(read->settings.precision_percent, 1);
  EXPECT_EQ(read->threads, 3);
  EXPECT_EQ(read->time_budget_seconds, 120);
  EXPECT_EQ(read->block_seconds, 0.1);
  EXPECT_EQ(read->stopped_by, SIGINT);
  ASSERT_EQ(read->overruns.size(), 1u);
  EXPECT_EQ(read->overruns[0].test, FigureTest::bytewise_read);
  EXPECT_EQ(read->overruns[0].scope, Scope::overall);
  EXPECT_EQ(read->overruns[0].share_seconds, 8.25);
  EXPECT_EQ(read->overruns[0].seconds, 9.5);
  ASSERT_EQ(read->unfinished.size(), 1u);
  EXPECT_EQ(read->unfinished[0].test, FigureTest::files_streams);
  EXPECT_EQ(read->unfinished[0].scope, Scope::single);
  EXPECT_EQ(read->unfinished[0].rounds, 3);
  EXPECT_EQ(read->unfinished[0].left_seconds, 4.5);
  EXPECT_EQ(read->unfinished[0].needed_seconds, 6.25);
  EXPECT_NE(json.str().find("\"method\": \"blocks\""), std::string::npos);
  EXPECT_NE(json.str().find("\"stopped_signal\": \"SIGINT\""), std::string::npos);
  EXPECT_TRUE(read->latency_unfinished.empty());

  // A latency figure the budget did not begin has a list of its own.
  blocks::BlocksComparison late = sample();
  late.latency_measured = true;
  // Differs from sample()'s unfinished entry in every field; rounds is 0 because the figure was
  // never begun. An entry written to or read into the wrong list would show in the two size checks
  // below.
  late.latency_unfinished.push_back({FigureTest::bytewise_write, Scope::overall, 0, 0.3, 0.9});
  std::ostringstream late_json;
  blocks::write_comparison_json(late_json, late, blocks::analyse(late));
  const std::optional<blocks::BlocksComparison> late_read =
      blocks::parse_comparison_json(late_json.str(), problem);
  ASSERT_TRUE(late_read) << problem;
  EXPECT_EQ(late_read->unfinished.size(), 1u);
  ASSERT_EQ(late_read->latency_unfinished.size(), 1u);
  EXPECT_EQ(late_read->latency_unfinished[0].test, FigureTest::bytewise_write);
  EXPECT_EQ(late_read->latency_unfinished[0].scope, Scope::overall);
  EXPECT_EQ(late_read->latency_unfinished[0].left_seconds, 0.3);
  EXPECT_EQ(late_read->latency_unfinished[0].needed_seconds, 0.9);
  EXPECT_FALSE(late_read->clock_step_ns);  // none was measured

  // The latency clock's step reads back; a step that is no count of
  // nanoseconds up to a millisecond is refused, naming it.
  late.clock_step_ns = 21;
  std::ostringstream stepped;
  blocks::write_comparison_json(stepped, late, blocks::analyse(late));
  const std::optional<blocks::BlocksComparison> stepped_read =
      blocks::parse_comparison_json(stepped.str(), problem);
  ASSERT_TRUE(stepped_read) << problem;
  EXPECT_EQ(stepped_read->clock_step_ns, 21u);
  // The bounds at work: 1000001 is one past a millisecond, which is 1000000 ns. "21" in quotes is
  // text and not a number. 1e300 is a finite double that no integer type holds, so it has to be
  // refused before any conversion to a count.
  for (const char* bad : {"-1", "2.5", "\"21\"", "1000001", "1e300"}) {
    std::string text = stepped.str();
    const std::string field = "\"clock_step_ns\": 21";
    text.replace(text.find(field), field.size(), std::string("\"clock_step_ns\": ") + bad);
    // Emptied each time round, since a message left by the case before would also contain
    // clock_step_ns and satisfy the check below.
    problem.clear();
    EXPECT_FALSE(blocks::parse_comparison_json(text, problem)) << bad;
    EXPECT_NE(problem.find("clock_step_ns"), std::string::npos) << bad << ": " << problem;
  }
}

TEST(BlocksFiles, BadRowsAreLeftOutAndTold) {
  // Consistent in itself: 10 / 0.5 = 20. In round 2, position 0 belongs to a and position 1 to b.
  const std::string good = "a,files-streams,single,2,0,10,0.5,20\n";
  // Each row breaks one rule. A team of 2 threads makes at least 2 x 10 / 0.5 = 40, so 20 is one
  // thread's rate. In rate_overflowing, 10 / 5e-324 is infinite, so the check has to cope with a
  // quotient that is no finite number. The binary row is built with an explicit length of 7,
  // because it holds a NUL byte that would otherwise end the string. The duplicate repeats the
  // good row's directory, round and position.
  struct Case {
    const char* what;
    std::string row;
  } cases[] = {
      {"unknown_directory", "c,files-streams,single,2,0,10,0.5,20\n"},
      {"unknown_test", "a,files-sideways,single,2,0,10,0.5,20\n"},
      {"thread_scope", "a,files-streams,thread,1,0,10,0.5,20\n"},
      {"negative_round", "a,files-streams,single,-1,0,10,0.5,20\n"},
      {"huge_round", "a,files-streams,single,99999999999,0,10,0.5,20\n"},
      {"position_outside", "a,files-streams,single,2,4,10,0.5,20\n"},
      {"position_of_b", "a,files-streams,single,2,1,10,0.5,20\n"},
      {"zero_count", "a,files-streams,single,2,0,0,0.5,20\n"},
      {"count_overflow", "a,files-streams,single,2,0,99999999999999999999,0.5,20\n"},
      {"nan_rate", "a,files-streams,single,2,0,10,0.5,nan\n"},
      {"inf_seconds", "a,files-streams,single,2,0,10,inf,20\n"},
      {"negative_rate", "a,files-streams,single,2,0,10,0.5,-20\n"},
      // Rates that their count and seconds contradict; the team has 2 threads.
      {"rate_not_count_per_second", "a,files-streams,single,2,0,10,0.5,1e300\n"},
      {"rate_a_little_off", "a,files-streams,single,2,0,10,0.5,20.01\n"},
      {"rate_overflowing", "a,files-streams,single,2,0,10,5e-324,1.7e308\n"},
      {"team_rate_of_one_thread", "a,files-streams,overall,2,0,10,0.5,20\n"},
      {"team_rate_past_its_ceiling", "a,files-streams,overall,2,0,10,0.5,500000\n"},
      {"seven_fields", "a,files-streams,single,2,0,10,0.5\n"},
      {"nine_fields", "a,files-streams,single,2,0,10,0.5,20,1\n"},
      {"text_after_quote", "\"a\"x,files-streams,single,2,0,10,0.5,20\n"},
      {"quote_inside", "a\"b,files-streams,single,2,0,10,0.5,20\n"},
      {"duplicate", good},
      {"binary", std::string("\xff\x00\x01,\x80\r\n", 7)},
      {"guard_on_an_unknown_label", "'c,files-streams,single,2,0,10,0.5,20\n"},
      {"blank_line", "\n"},
  };
  const std::vector<std::string> directories{"a", "b"};
  for (const Case& c : cases) {
    const std::string text = "directory,test,scope,round,position,count,seconds,rate\n" + good +
                             c.row + "b,files-streams,single,2,1,10,0.5,20\n";
    const blocks::BlocksTable table = blocks::parse_blocks_csv(text, directories, 2);
    EXPECT_EQ(table.rows.size(), 2u) << c.what;
    EXPECT_EQ(table.rows_left_out, 1u) << c.what;
    ASSERT_EQ(table.problems.size(), 1u) << c.what;
    // rfind with position 0 matches only at the start of the string: the message has to begin with
    // the line number.
    EXPECT_EQ(table.problems[0].rfind("3: ", 0), 0u) << c.what << ": " << table.problems[0];
  }
}

// Rates their count and seconds bear out are kept: a team's from
// threads x count / seconds (its threads alike) up to the ceiling, to the
// rounding of numbers written to seven digits.
TEST(BlocksFiles, RatesBorneOutByCountAndSecondsAreKept) {
  // Row by row: 7 / 0.3 = 23.3333..., written to seven digits as 23.33333. 2 x 10 / 0.5 = 40 is
  // exactly the least a team of two can reach. 399999 lies below the ceiling, which 500000 in the
  // test above exceeds with the same count and seconds.
  const blocks::BlocksTable table = blocks::parse_blocks_csv(
      "directory,test,scope,round,position,count,seconds,rate\n"
      "a,files-streams,single,2,0,7,0.3,23.33333\n"
      "a,files-streams,overall,2,0,10,0.5,40\n"
      "b,files-streams,overall,2,1,10,0.5,399999\n",
      {"a", "b"}, 2);
  EXPECT_EQ(table.rows_left_out, 0u) << (table.problems.empty() ? "" : table.problems[0]);
  EXPECT_EQ(table.rows.size(), 3u);
}

// Labels a spreadsheet would run as formulas are written with a ' before
// them, and reading takes exactly one off: the labels still match
// comparison.json's.
TEST(BlocksFiles, GuardedLabelsReadBackAsTheyWere) {
  // The label 'x is the awkward one: it starts with the guard's own character, so it is written as
  // ''x, and taking off exactly one gives 'x again. The last label needs no guard and has to be
  // written without one.
  const std::vector<std::string> hostile{
      "=cmd|' -C calc'!A0", "'x", "+1", "-", "@a", "\tb", "\r=c", "plain"};
  // Starts at 1 because hostile[0] is the first directory of every pair, so it is checked beside
  // each of the others.
  for (std::size_t i = 1; i < hostile.size(); i++) {
    const std::vector<std::string> directories{hostile[0], hostile[i]};
    const std::vector<blocks::Block> rows = results_test::blocks_table(
        results_test::hand_series(), directories, FigureTest::files_streams, Scope::single);
    const std::string csv = csv_of(rows);
    for (const std::string& label : directories) {
      const bool guarded = label != "plain";
      if (guarded) {
        EXPECT_EQ(csv.find("\n" + label + ","), std::string::npos) << "unguarded: " << label;
      }
      // The guard comes right after the line end, or after an opening quote when the field is
      // quoted, as a label with a carriage return has to be. Comparing with guarded checks both
      // ways: a guard missing where one is needed fails, and so does one put before plain.
      EXPECT_EQ(csv.find("\n'" + label) != std::string::npos ||
                    csv.find("\n\"'" + label) != std::string::npos,
                guarded)
          << label;
    }
    const blocks::BlocksTable table = blocks::parse_blocks_csv(csv, directories, 1);
    EXPECT_EQ(table.rows_left_out, 0u) << hostile[i];
    ASSERT_EQ(table.rows.size(), rows.size()) << hostile[i];
    for (std::size_t row = 0; row < rows.size(); row++) {
      // Both labels of a pair have to come back as they were, since a row whose label matches no
      // directory would be left out.
      EXPECT_EQ(table.rows[row].directory, rows[row].directory);
    }
  }
  // A file written before the guard reads as it is.
  const blocks::BlocksTable old = blocks::parse_blocks_csv(
      "directory,test,scope,round,position,count,seconds,rate\n=a,files-streams,single,2,0,10,0.5,"
      "20\n",
      {"=a", "b"}, 1);
  // The row holds =a with no guard before it and still matches the directory, so reading does not
  // insist on a guard.
  EXPECT_EQ(old.rows.size(), 1u);
}

// Every signal that ends a comparison is written by its name and read back
// as the same number; another number as "signal N".
TEST(BlocksFiles, StoppingSignalsReadBackByName) {
  // The names are matched with their JSON quotes. SIGUSR1 stands for a signal without a name in
  // the file. Its number is 10 on Linux for x86 and ARM, and the expected text relies on that.
  struct Case {
    int number;
    const char* written;
  } cases[] = {{SIGINT, "\"SIGINT\""},
               {SIGTERM, "\"SIGTERM\""},
               {SIGHUP, "\"SIGHUP\""},
               {SIGPIPE, "\"SIGPIPE\""},
               {SIGUSR1, "\"signal 10\""}};
  for (const Case& c : cases) {
    blocks::BlocksComparison comparison = sample();
    comparison.stopped_by = c.number;
    std::ostringstream json;
    blocks::write_comparison_json(json, comparison, blocks::analyse(comparison));
    EXPECT_NE(json.str().find(std::string("\"stopped_signal\": ") + c.written), std::string::npos)
        << c.written;
    std::string problem;
    const std::optional<blocks::BlocksComparison> read =
        blocks::parse_comparison_json(json.str(), problem);
    ASSERT_TRUE(read) << c.written << ": " << problem;
    EXPECT_EQ(read->stopped_by, c.number) << c.written;
  }
}

TEST(BlocksFiles, AnOpenQuoteRunsToTheEnd) {
  // RFC 4180 lets a quoted field hold line ends: the rest is one bad field.
  const blocks::BlocksTable table = blocks::parse_blocks_csv(
      "directory,test,scope,round,position,count,seconds,rate\n"
      "a,files-streams,single,2,0,10,0.5,20\n\"a,files-streams,single,2,0,10,0.5,20\n"
      "b,files-streams,single,2,1,10,0.5,20\n",
      {"a", "b"}, 1);
  EXPECT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows_left_out, 1u);
}

// A wrong header refuses the whole file: refused then holds the reason. Bad rows under a good
// header are only counted in rows_left_out and told in problems.
TEST(BlocksFiles, HeaderMustBeExact) {
  const std::vector<std::string> directories{"a", "b"};
  for (const std::string& header :
       {std::string(""), std::string("directory,test,scope,round,position,count,seconds\n"),
        std::string("Directory,test,scope,round,position,count,seconds,rate\n"),
        std::string("\"directory\",test,scope,round,position,count,seconds,rate\n")}) {
    // The four headers are an empty file, one without rate, one with a capital letter, and one
    // whose first name is quoted. The last would mean the same to a general CSV reader, but the
    // line is compared as text.
    EXPECT_FALSE(blocks::parse_blocks_csv(header, directories, 1).refused.empty()) << header;
  }
  const blocks::BlocksTable crlf = blocks::parse_blocks_csv(
      "directory,test,scope,round,position,count,seconds,rate\r\n"
      "b,bulk-read,overall,8,2,8388608,0.01,838860800\r\n",
      directories, 1);
  EXPECT_TRUE(crlf.refused.empty());
  // A carriage return before the newline is accepted on the header and on the rows, and must not
  // end up in the last field: the rate still parses to 8388608 / 0.01 = 838860800, the rate of a
  // team of one thread.
  ASSERT_EQ(crlf.rows.size(), 1u);
  EXPECT_EQ(crlf.rows[0].rate, 838860800);

  // Many bad rows: ten told, the rest counted.
  std::string many = "directory,test,scope,round,position,count,seconds,rate\n";
  for (int i = 0; i < 1000; i++) many += "x\n";
  const blocks::BlocksTable table = blocks::parse_blocks_csv(many, directories, 1);
  EXPECT_EQ(table.rows_left_out, 1000u);
  // The list of messages stops at max_told_rows, while the count above goes on to all 1000, so a
  // file of nothing but bad rows cannot make the list grow with it.
  EXPECT_EQ(table.problems.size(), blocks::max_told_rows);
}

TEST(BlocksFiles, ComparisonJsonIsCheckedFieldByField) {
  std::ostringstream written;
  blocks::write_comparison_json(written, sample(), blocks::analyse(sample()));
  // Every case below edits a copy of this text, so the from strings have to match the writer's
  // spacing and number format to the letter: precision 1 is written as 1.0, for example.
  const std::string good = written.str();
  // Each case replaces one field's text in the good file.
  struct Case {
    // Some of the rules behind the cases: labels are folder names inside the output directory, so
    // "..", a slash, an empty label or the same label twice is refused. A signal has one spelling
    // only: "signal 2" is refused because 2 is SIGINT and has a name, and "signal 010" because of
    // its leading zero. An absent field is made by renaming its key.
    const char* what;
    std::string from, to;
  } cases[] = {
      {"not_json", "{", "["},
      {"method_runs", "\"method\": \"blocks\"", "\"method\": \"runs\""},
      {"alpha_zero", "\"alpha\": 0.01", "\"alpha\": 0"},
      {"alpha_one", "\"alpha\": 0.01", "\"alpha\": 1"},
      {"alpha_text", "\"alpha\": 0.01", "\"alpha\": \"0.01\""},
      {"margin_negative", "\"margin_percent\": 2.5", "\"margin_percent\": -1"},
      {"precision_zero", "\"precision_percent\": 1.0", "\"precision_percent\": 0"},
      {"threads_zero", "\"threads\": 3", "\"threads\": 0"},
      {"threads_huge", "\"threads\": 3", "\"threads\": 1e300"},
      {"block_seconds_absent", "\"block_seconds\"", "\"block_time\""},
      {"one_directory", "\"disk, \\\"fast\\\"\",", ""},
      {"label_dot_dot", "\"disk, \\\"fast\\\"\"", "\"..\""},
      {"label_slash", "\"disk, \\\"fast\\\"\"", "\"../x\""},
      {"label_twice", "\"new\\nline\"", "\"disk, \\\"fast\\\"\""},
      {"label_empty", "\"new\\nline\"", "\"\""},
      {"signal_kill", "\"SIGINT\"", "\"SIGKILL\""},
      {"signal_number_of_a_name", "\"SIGINT\"", "\"signal 2\""},
      {"signal_zero", "\"SIGINT\"", "\"signal 0\""},
      {"signal_past_the_last", "\"SIGINT\"", "\"signal 65\""},
      {"signal_leading_zero", "\"SIGINT\"", "\"signal 010\""},
      {"overrun_scope", "\"scope\": \"overall\"", "\"scope\": \"thread\""},
      {"overrun_seconds", "\"seconds\": 9.5", "\"seconds\": -9.5"},
      {"unfinished_rounds_text", "\"rounds\": 3", "\"rounds\": \"3\""},
      {"unfinished_rounds_negative", "\"rounds\": 3", "\"rounds\": -3"},
      {"unfinished_needed_absent", "\"needed_seconds\"", "\"needed\""},
  };
  std::string problem;
  // The unaltered text has to parse first. Only then is a refusal below the work of the one
  // replacement made.
  ASSERT_TRUE(blocks::parse_comparison_json(good, problem)) << problem;
  for (const Case& c : cases) {
    std::string text = good;
    // Replaces the first occurrence only, so from has to turn up first in the field the case is
    // about. For not_json that is the opening brace of the file.
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what << '\n' << good;
    text.replace(at, c.from.size(), c.to);
    problem.clear();
    EXPECT_FALSE(blocks::parse_comparison_json(text, problem)) << c.what << '\n' << text;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

// What is wrong is said in words that point at it.
TEST(BlocksFiles, ABadComparisonJsonSaysWhatIsWrong) {
  std::ostringstream written;
  blocks::write_comparison_json(written, sample(), blocks::analyse(sample()));
  const std::string good = written.str();
  // Makes a copy with the first occurrence of from replaced. If from is not there, find gives npos
  // and replace throws std::out_of_range, so a case that no longer fits the writer's text fails
  // and does not pass unnoticed.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    const char* problem;
  } cases[] = {
      {"{}", "\"method\" is missing"},
      {"", "empty"},
      {"[1, 2]", "not a JSON object"},
      {good.substr(0, good.size() / 2), "cut short: the file ends inside its JSON"},
      {with("\"alpha\": 0.01", "\"alpha\": NaN"), "a number that is not finite (NaN)"},
      {with("\"alpha\": 0.01", "\"alpha\": Infinity"), "a number that is not finite (Infinity)"},
      {with("\"alpha\": 0.01", "\"alpha\": -Infinity"), "a number that is not finite (-Infinity)"},
      {with("\"alpha\": 0.01", "\"alpha\": 1e999"), "a number too large for a double"},
      {with("\"alpha\": 0.01", "\"alpha\": {}"), "\"alpha\" is not a number"},
      {with("\"alpha\": 0.01", "\"alpha\": 0.01 0.02"), "not valid JSON at line 3, column"},
      {with("\"seconds\": 9.5", "\"seconds\": -9.5"),
       "\"overruns\" holds an entry without test, scope, share_seconds and seconds"},
      {with("\"rounds\": 3", "\"rounds\": 3.5"),
       "\"unfinished\" holds an entry without test, scope, rounds, left_seconds and "
       "needed_seconds"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(blocks::parse_comparison_json(c.text, problem)) << c.text;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.problem << " | " << problem;
  }
}

TEST(BlocksFiles, LoadsADirectoryAndRefusesLinksAndHugeFiles) {
  results_test::TempDir out;
  const std::filesystem::path& dir = out.path();
  blocks::BlocksComparison comparison = sample();
  // Each label is also the name of a folder under the output directory, where its environment.json
  // is looked for. The blocks have to be renamed along with the list, or every row would belong to
  // an unknown directory.
  comparison.directories = {"disk", "shm"};
  for (blocks::Block& block : comparison.blocks) {
    block.directory = block.directory == labels[0] ? "disk" : "shm";
  }
  {
    // The braces matter: the streams are flushed and closed at the end of the block, before
    // anything is loaded. Only disk gets an environment.json, and shm does not even get a folder.
    std::ofstream json(dir / "comparison.json");
    blocks::write_comparison_json(json, comparison, blocks::analyse(comparison));
    std::ofstream csv(dir / "blocks.csv");
    blocks::write_blocks_csv(csv, comparison.blocks);
    std::filesystem::create_directory(dir / "disk");
    std::ofstream environment(dir / "disk" / "environment.json");
    environment << "{\"directory\": \"/srv/disk\", \"filesystem\": \"xfs\"}\n";
  }
  EXPECT_TRUE(blocks::holds_comparison_json(dir.string()));
  blocks::LoadedComparison loaded = blocks::load_blocks_comparison(dir.string());
  ASSERT_TRUE(loaded.comparison);
  EXPECT_TRUE(loaded.problems.empty()) << loaded.problems[0];
  EXPECT_EQ(loaded.comparison->blocks.size(), comparison.blocks.size());
  // One entry per directory, in the order of directories. A missing environment.json leaves its
  // entry empty and is not reported as a problem.
  ASSERT_EQ(loaded.comparison->environments.size(), 2u);
  ASSERT_TRUE(loaded.comparison->environments[0]);
  EXPECT_EQ(loaded.comparison->environments[0]->filesystem, "xfs");
  EXPECT_FALSE(loaded.comparison->environments[1]);

  // blocks.csv through a symbolic link, then far too large.
  std::filesystem::rename(dir / "blocks.csv", dir / "real.csv");
  // The link leads to the valid file just renamed, so the refusal comes from the link and not from
  // the content. Without its rows the comparison is not given at all, though comparison.json is
  // good.
  std::filesystem::create_symlink("real.csv", dir / "blocks.csv");
  loaded = blocks::load_blocks_comparison(dir.string());
  EXPECT_FALSE(loaded.comparison);
  ASSERT_EQ(loaded.problems.size(), 1u);
  EXPECT_NE(loaded.problems[0].find("blocks.csv: cannot open"), std::string::npos)
      << loaded.problems[0];
  // The link has to go first: opening blocks.csv for writing would follow it and overwrite
  // real.csv.
  std::filesystem::remove(dir / "blocks.csv");
  {
    std::ofstream(dir / "blocks.csv") << "directory,test,scope,round,position,count,seconds,rate\n";
  }
  // Grows the file with zero bytes to one past the limit. The header is valid, so only the size
  // can be the reason for refusing it.
  std::filesystem::resize_file(dir / "blocks.csv", blocks::max_blocks_csv_bytes + 1);
  loaded = blocks::load_blocks_comparison(dir.string());
  EXPECT_FALSE(loaded.comparison);
  ASSERT_EQ(loaded.problems.size(), 1u);
  EXPECT_NE(loaded.problems[0].find("larger than"), std::string::npos) << loaded.problems[0];

  // No comparison.json: not a blocks comparison at all; a link by that
  // name is one, and is refused as one.
  std::filesystem::remove(dir / "comparison.json");
  EXPECT_FALSE(blocks::holds_comparison_json(dir.string()));
  std::filesystem::create_symlink("real.csv", dir / "comparison.json");
  // True although the link's target holds CSV: the content plays no part in this answer.
  EXPECT_TRUE(blocks::holds_comparison_json(dir.string()));
}

// An MPI job's comparison of 3 processes: one-client blocks, then
// all-clients blocks whose rates are 3 x count / seconds, each with what it
// adds beyond its aggregate.
blocks::BlocksComparison clients_sample() {
  blocks::BlocksComparison comparison = sample();
  comparison.threads = 1;
  comparison.processes = 3;
  // One host for each process, in order. Several processes may share a host, so node0 may stand
  // twice.
  comparison.hosts = {"node0", "node1", "node0"};
  // These entries have the scopes overall and single, which are not a job's.
  comparison.overruns.clear();
  comparison.unfinished.clear();
  comparison.blocks = results_test::blocks_table(results_test::hand_series(), labels,
                                                 FigureTest::bytewise_read, Scope::one_client, 1);
  std::vector<blocks::Block> all = results_test::blocks_table(
      results_test::hand_series(), labels, FigureTest::bytewise_read, Scope::all_clients, 3);
  // The values keep the parser's rules: the sum is 1 to 7/3 times the aggregate and so never below
  // it, the last rank is 0, 1 or 2 of 3 processes, the longest span is at least the median, and
  // the uncertainty is not negative. Divisions by 7, 3 and 11 mostly give doubles without a short
  // decimal form, so lost digits would show.
  for (std::size_t i = 0; i < all.size(); i++) {
    blocks::Block& block = all[i];
    block.round_seconds = 0.125 + static_cast<double>(i) / 7;
    block.rate_sum = block.rate * (1 + static_cast<double>(i % 5) / 3);
    block.last_rank = static_cast<int>(i % 3);
    block.slowest_to_median = 1 + static_cast<double>(i) / 11;
    block.clock_uncertainty = static_cast<double>(i) * 1.5e-6;
  }
  comparison.blocks.insert(comparison.blocks.end(), all.begin(), all.end());
  return comparison;
}

// Every field of a job's rows reads back as the same double, the labels
// with their quoting.
TEST(BlocksFiles, ClientsRowsReadBackExactly) {
  const blocks::BlocksComparison written = clients_sample();
  std::ostringstream out;
  // The third argument selects the clients' form with its 13 columns. The parser is told the same
  // by a process count above 0.
  blocks::write_blocks_csv(out, written.blocks, true);
  const std::string csv = out.str();
  EXPECT_EQ(csv.substr(0, csv.find('\n')), blocks::blocks_csv_header_of_clients);
  const blocks::BlocksTable table = blocks::parse_blocks_csv(csv, labels, 1, 3);
  EXPECT_TRUE(table.refused.empty()) << table.refused;
  EXPECT_EQ(table.rows_left_out, 0u) << (table.problems.empty() ? "" : table.problems[0]);
  ASSERT_EQ(table.rows.size(), written.blocks.size());
  for (std::size_t i = 0; i < table.rows.size(); i++)
    EXPECT_TRUE(same_block(table.rows[i], written.blocks[i])) << "row " << i;
  // The same rows are not one client's, nor is one client's file a job's.
  EXPECT_FALSE(blocks::parse_blocks_csv(csv, labels, 1, 0).refused.empty());
  // Each kind of file is refused at its header when read as the other kind, before any row is
  // looked at.
  EXPECT_FALSE(blocks::parse_blocks_csv(csv_of(sample().blocks), labels, 3, 3).refused.empty());
}

// A job's rows are checked as the job's blocks are made: process 0's rate
// is its count / seconds, the aggregate every process's count over the
// window, and the fields an all-clients block adds hold what join_spans
// can give. Rows of the other kind of comparison are left out.
TEST(BlocksFiles, ClientsRowsAreCheckedForTheirScope) {
  const std::vector<std::string> directories{"a", "b"};
  constexpr int processes = 3;
  // Round 2, position 0 is a's; count 10 over 0.5 s.
  const std::string one = "a,files-streams,one-client,2,0,10,0.5,";
  // After the rate come round_seconds, rate_sum, last_rank, slowest_to_median and
  // clock_uncertainty. With 3 processes the aggregate is 3 x 10 / 0.5 = 60, while process 0 alone
  // makes 10 / 0.5 = 20. A one-client row has 0, -1, 0, 0 in the last four, where -1 means no
  // process.
  const std::string all = "a,files-streams,all-clients,2,0,10,0.5,";
  // The limits are tried from both sides. A sum equal to the aggregate of 60 is kept and 59.9 is
  // refused. Rank 2 is the last of three processes, and 3 is refused. A longest span of 1 times
  // the median is kept and 0.9 is refused. The uncertainty may be 0 but not below.
  struct Case {
    const char* what;
    std::string row;
    const char* reason;  // nothing: kept
  } cases[] = {
      {"one client", one + "20,0.75,0,-1,0,0", nullptr},
      {"all clients", all + "60,0.75,70,2,1.5,0.001", nullptr},
      {"sum equal to the aggregate, spans alike, clocks exact", all + "60,0,60,0,1,0", nullptr},
      {"aggregate to seven digits", all + "60.00003,0.75,60.00003,1,1,0", nullptr},
      {"single scope", "a,files-streams,single,2,0,10,0.5,20,0.75,0,-1,0,0",
       "a scope other than one-client or all-clients"},
      {"overall scope", "a,files-streams,overall,2,0,10,0.5,60,0.75,70,2,1.5,0",
       "a scope other than one-client or all-clients"},
      {"aggregate of one process", all + "20,0.75,70,2,1.5,0",
       "a rate that is not 3 processes x count / seconds"},
      {"aggregate that is the sum", all + "70,0.75,70,2,1.5,0",
       "a rate that is not 3 processes x count / seconds"},
      {"one client's rate of every process", one + "60,0.75,0,-1,0,0",
       "a rate that is not its count / seconds"},
      {"sum below the aggregate", all + "60,0.75,59.9,2,1.5,0",
       "a sum of the processes' rates below the aggregate"},
      {"last process past the job", all + "60,0.75,70,3,1.5,0",
       "a last process that is not one of the job's"},
      {"last process none", all + "60,0.75,70,-1,1.5,0",
       "a last process that is not one of the job's"},
      {"last process between two", all + "60,0.75,70,1.5,1.5,0",
       "a last process that is not one of the job's"},
      {"longest span below the median", all + "60,0.75,70,2,0.9,0",
       "a longest span shorter than the median"},
      {"negative clock uncertainty", all + "60,0.75,70,2,1.5,-0.001",
       "a clock uncertainty below 0"},
      {"clock uncertainty not a number", all + "60,0.75,70,2,1.5,nan",
       "an all-clients field that is not a number"},
      {"sum not a number", all + "60,0.75,x,2,1.5,0", "an all-clients field that is not a number"},
      {"one client with all-clients fields", one + "20,0.75,70,2,1.5,0.001",
       "a one-client row with all-clients fields"},
      {"one client naming a last process", one + "20,0.75,0,0,0,0",
       "a one-client row with all-clients fields"},
      {"one client's row without the clients' fields", one + "20,0.75", "9 fields where 13 belong"},
      {"one field short", all + "60,0.75,70,2,1.5", "12 fields where 13 belong"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(blocks::blocks_csv_header_of_clients) + "\n" + c.row +
                             "\nb,files-streams,one-client,2,1,10,0.5,20,0.75,0,-1,0,0\n";
    const blocks::BlocksTable table = blocks::parse_blocks_csv(text, directories, 1, processes);
    EXPECT_TRUE(table.refused.empty()) << c.what << ": " << table.refused;
    if (c.reason == nullptr) {
      EXPECT_EQ(table.rows.size(), 2u) << c.what;
      EXPECT_TRUE(table.problems.empty()) << c.what << ": " << table.problems[0];
      continue;
    }
    EXPECT_EQ(table.rows.size(), 1u) << c.what;
    EXPECT_EQ(table.rows_left_out, 1u) << c.what;
    ASSERT_EQ(table.problems.size(), 1u) << c.what;
    EXPECT_EQ(table.problems[0], std::string("2: ") + c.reason) << c.what;
  }

  // What the rows kept hold.
  const blocks::BlocksTable kept = blocks::parse_blocks_csv(
      std::string(blocks::blocks_csv_header_of_clients) + "\n" + all + "60,0.75,70,2,1.5,0.001\n",
      directories, 1, processes);
  ASSERT_EQ(kept.rows.size(), 1u);
  EXPECT_EQ(kept.rows[0].scope, Scope::all_clients);
  EXPECT_EQ(kept.rows[0].rate_sum, 70);
  EXPECT_EQ(kept.rows[0].last_rank, 2);
  EXPECT_EQ(kept.rows[0].slowest_to_median, 1.5);
  EXPECT_EQ(kept.rows[0].clock_uncertainty, 0.001);

  // One client's comparison (no processes) admits neither of the job's
  // scopes.
  for (const char* scope : {"one-client", "all-clients"}) {
    // The process count is left out here, which means one client's comparison. The rows have the
    // nine fields of that form, so the scope is what gets them left out.
    const blocks::BlocksTable table =
        blocks::parse_blocks_csv(std::string(blocks::blocks_csv_header) + "\na,files-streams," +
                                     scope + ",2,0,10,0.5,20,0.75\n",
                                 directories, 1);
    EXPECT_TRUE(table.rows.empty()) << scope;
    ASSERT_EQ(table.problems.size(), 1u) << scope;
    EXPECT_EQ(table.problems[0], "2: a scope other than single or overall") << scope;
  }
}

// A job's blocks.csv starts with the clients' header and nothing else;
// one client's never does.
TEST(BlocksFiles, ClientsHeaderMustBeExact) {
  const std::vector<std::string> directories{"a", "b"};
  const std::string row = "a,files-streams,one-client,2,0,10,0.5,20,0.75,0,-1,0,0\n";
  const std::string clients(blocks::blocks_csv_header_of_clients);
  struct Case {
    // The row below the header is a good one for a job, so only the header can be at fault. The
    // cases are both headers of one client's files, the clients' header without its last column,
    // the same with a column too many, and the exact clients' header read for a comparison without
    // processes.
    std::string header;
    int processes;
  } cases[] = {
      {std::string(blocks::blocks_csv_header), 3},
      {std::string(blocks::blocks_csv_header_without_round_seconds), 3},
      {clients.substr(0, clients.rfind(',')), 3},
      {clients + ",rank", 3},
      {clients, 0},
  };
  for (const Case& c : cases) {
    const blocks::BlocksTable table =
        blocks::parse_blocks_csv(c.header + "\n" + row, directories, 1, c.processes);
    EXPECT_TRUE(table.rows.empty()) << c.header;
    // The message quotes the header that belongs to the kind of comparison asked for, whatever the
    // file starts with.
    const std::string wanted(c.processes > 0 ? clients : blocks::blocks_csv_header);
    EXPECT_EQ(table.refused, "the first line is not \"" + wanted + "\"") << c.header;
  }
}

// comparison.json of a job names its processes and a host for each.
TEST(BlocksFiles, ProcessesAndHostsAreChecked) {
  const blocks::BlocksComparison written = clients_sample();
  std::ostringstream json;
  blocks::write_comparison_json(json, written, blocks::analyse(written));
  const std::string good = json.str();
  std::string problem;
  const std::optional<blocks::BlocksComparison> read = blocks::parse_comparison_json(good, problem);
  ASSERT_TRUE(read) << problem << '\n' << good;
  EXPECT_EQ(read->processes, 3);
  EXPECT_EQ(read->hosts, written.hosts);

  const std::string hosts_problem = "\"hosts\" is not a list of a host per process";
  const std::string host_problem =
      "\"hosts\" holds an entry that is not a host name of 1 to 255 bytes";
  const std::string processes_problem = "\"processes\" is not a count from 1 to 65536";
  const std::size_t list_at = good.find("\"hosts\": [");
  ASSERT_NE(list_at, std::string::npos) << good;
  // The whole list as written, from its key to the first closing bracket, which the + 1 takes in.
  // None of the host names holds a bracket.
  const std::string hosts_list = good.substr(list_at, good.find(']', list_at) + 1 - list_at);
  // The number of hosts has to equal processes, so a change to either one alone is refused with
  // the same message. The entries are edited through node1 because it occurs once in the list,
  // while node0 occurs twice. 256 and 65537 are each one past their limit.
  struct Case {
    const char* what;
    std::string from, to;
    std::string problem;
  } cases[] = {
      {"fewer processes than hosts", "\"processes\": 3", "\"processes\": 2", hosts_problem},
      {"more processes than hosts", "\"processes\": 3", "\"processes\": 4", hosts_problem},
      {"a host too many", "\"hosts\": [", "\"hosts\": [\"node2\", ", hosts_problem},
      {"no hosts", "\"hosts\"", "\"host_names\"", hosts_problem},
      {"hosts not a list", hosts_list, "\"hosts\": \"node0 node1 node0\"", hosts_problem},
      {"empty host", "\"node1\"", "\"\"", host_problem},
      {"host of 256 bytes", "\"node1\"", "\"" + std::string(256, 'h') + "\"", host_problem},
      {"host a number", "\"node1\"", "1", host_problem},
      {"no processes", "\"processes\": 3", "\"processes\": 0", processes_problem},
      {"too many processes", "\"processes\": 3", "\"processes\": 65537", processes_problem},
      {"processes a text", "\"processes\": 3", "\"processes\": \"3\"", processes_problem},
      {"processes negative", "\"processes\": 3", "\"processes\": -3", processes_problem},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what << '\n' << good;
    text.replace(at, c.from.size(), c.to);
    problem.clear();
    EXPECT_FALSE(blocks::parse_comparison_json(text, problem)) << c.what << '\n' << text;
    // The whole message is compared, so each case has to be refused for its own reason and not for
    // another that the edit happens to cause.
    EXPECT_EQ(problem, c.problem) << c.what;
  }

  // A host name of 255 bytes is a host name.
  std::string longest = good;
  // 7 is the length of node1 with its two quotes. 255 bytes is the longest name allowed, one less
  // than the case refused above.
  longest.replace(longest.find("\"node1\""), 7, "\"" + std::string(255, 'h') + "\"");
  const std::optional<blocks::BlocksComparison> long_read =
      blocks::parse_comparison_json(longest, problem);
  ASSERT_TRUE(long_read) << problem;
  EXPECT_EQ(long_read->hosts[1], std::string(255, 'h'));
}

}  // namespace
