// Start-up checks of names in the way and the standard-error lines about
// them, against real files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../common/files.hpp"
#include "common/safety.hpp"
#include "report/problems.hpp"
#include "state/state.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the body with dir as the working directory.
template <typename Body>
void in_directory(const fs::path& dir, Body body) {
  // The working directory belongs to the whole process, so it is saved and put back for later
  // tests. An ASSERT that fails inside the body returns from the body alone, and the last line
  // here still runs.
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  body();
  fs::current_path(before);
}

TEST(ObstacleAt, OnlyARegularFileOfItsOwnIsFree) {
  test_support::TempDir dir;
  const fs::path d = dir.path();
  // The temporary stream closes at the end of the statement, so the file exists with its byte
  // before the next step.
  std::ofstream(d / "plain") << "x";
  std::ofstream(d / "linked") << "x";
  // Raises the link count of "linked" to 2. The file is still regular, but writing to it would
  // also change what the second name shows.
  fs::create_hard_link(d / "linked", d / "second-name");
  // One link points outside the directory and the next at nothing. Both must be reported as links,
  // so the check has to look at the link itself and not follow it.
  fs::create_symlink("/etc/hostname", d / "link");
  fs::create_symlink(d / "missing", d / "dangling");
  fs::create_directory(d / "dir");
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  // Binding a Unix socket to a path creates the directory entry, and closing the descriptor leaves
  // the entry behind, which is what the "sock" case needs.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Writes at most the size of sun_path, terminator included, so a long temporary path is cut
  // instead of running past the array.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (d / "sock").c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);

  const struct {
    const char* name;
    const char* expected;  // null: free to write
  } cases[] = {
      {"absent", nullptr},
      {"plain", nullptr},
      {"linked", "a regular file with other names (a hard link)"},
      {"link", "a symbolic link"},
      {"dangling", "a symbolic link"},
      {"dir", "a directory"},
      {"fifo", "a FIFO"},
      {"sock", "a socket"},
  };
  for (const auto& c : cases) {
    const char* found = obstacle_at((d / c.name).c_str());
    // Null is the passing answer here. The message streams found only when the check fails, and
    // then it is not null.
    if (c.expected == nullptr)
      EXPECT_EQ(found, nullptr) << c.name << ": " << found;
    else
      EXPECT_STREQ(found, c.expected) << c.name;
  }
  // Uses the system's own device, as creating one usually needs privileges.
  EXPECT_STREQ(obstacle_at("/dev/null"), "a character device");
}

TEST(FindNameInTheWay, ChecksTheResultsFileAndEveryThreadsNames) {
  const char* results = "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt";
  const struct {
    // The one name that is occupied in an otherwise empty directory.
    const char* taken;
    // Thread names are numbered from 0, so 3 threads reach as far as "-2" and 128 threads as far
    // as "-127".
    int threads;
    bool found;
  } cases[] = {
      {results, 1, true},
      {"data-x86-64-Linux.tmp", 1, true},
      {"data-x86-64-Linux", 1, true},
      {"data-x86-64-Linux-0.tmp", 1, true},
      {"data-x86-64-Linux-2", 3, true},
      {"data-x86-64-Linux-2", 2, false},  // a name of a thread the run does not have
      {"data-x86-64-Linux-127.tmp", 128, true},
      {"unrelated", 4, false},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps one case's obstacle from being found by the next.
    test_support::TempDir dir;
    fs::create_directory(dir.path() / c.taken);
    in_directory(dir.path(), [&] {
      // The names are relative, so the search sees the temporary directory only because
      // in_directory made it current.
      const auto found = find_name_in_the_way(results, c.threads);
      ASSERT_EQ(found.has_value(), c.found) << c.taken;
      // Cases that expect nothing pass the check above with an empty optional, which must not be
      // dereferenced.
      if (found) {
        EXPECT_EQ(found->name, c.taken);
        EXPECT_STREQ(found->what, "a directory");
      }
    });
  }
}

TEST(DirectoryLock, ASecondLockInTheSameDirectoryIsRefused) {
  test_support::TempDir dir;
  in_directory(dir.path(), [] {
    // The lock has to outlast this call, or the second attempt below would succeed.
    EXPECT_TRUE(lock_working_directory());
    // A second open file description conflicts with the first, as another
    // process's would.
    EXPECT_FALSE(lock_working_directory());
  });
}

TEST(Problems, NamesStayOnOneLine) {
  std::ostringstream err;
  print_name_in_the_way(err, "results_x @ UTC time Mon\n.txt", "a symbolic link");
  // Holds three kinds of byte to escape: a line feed shown as \n, a backslash doubled so that it
  // cannot be taken for the start of an escape, and a control byte shown as \x01.
  print_results_not_saved(err, "/w/a\nb\\c\x01", EROFS);
  const std::string text = err.str();
  // One line feed per message, so none from the names got through.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find("\"results_x @ UTC time Mon\\n.txt\" is a symbolic link"), std::string::npos);
  EXPECT_NE(text.find("\"/w/a\\nb\\\\c\\x01\": Read-only file system"), std::string::npos) << text;
}

// What a name may hold that a terminal would act on, and how the sentences
// about names show it; printable UTF-8 and invalid bytes pass as they are.
TEST(Problems, NamesCannotActOnTheTerminal) {
  // Beyond ASCII control bytes, the escaped ranges are U+0080 to U+009F, U+202A to U+202E and
  // U+2066 to U+2069, the last two being bidirectional controls. Each byte of such a character is
  // shown by itself, so U+202E gives \xE2\x80\xAE. The kept neighbours, such as U+2029 and U+202F,
  // pin the ends of the ranges.
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"esc\x1b[2J", "esc\\x1B[2J"},
      {"del\x7f", "del\\x7F"},
      {"csi\xC2\x9B[2J", "csi\\xC2\\x9B[2J"},                              // C1: U+009B
      {"c1\xC2\x80\xC2\x9F|\xC2\xA0", "c1\\xC2\\x80\\xC2\\x9F|\xC2\xA0"},  // ends; NBSP kept
      {"a\xE2\x80\xAE_gpj.exe", "a\\xE2\\x80\\xAE_gpj.exe"},               // U+202E
      {"\xE2\x80\xAA|\xE2\x81\xA6|\xE2\x81\xA9", "\\xE2\\x80\\xAA|\\xE2\\x81\\xA6|\\xE2\\x81\\xA9"},
      {"\xE2\x80\xA9|\xE2\x80\xAF|\xE2\x81\xA5|\xE2\x81\xAA",  // neighbours kept
       "\xE2\x80\xA9|\xE2\x80\xAF|\xE2\x81\xA5|\xE2\x81\xAA"},
      {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    print_name_in_the_way(err, c.name, "a FIFO");
    // The search text includes both quotation marks, so a name with anything extra before or after
    // it does not match.
    EXPECT_NE(err.str().find(std::string("will not run here: \"") + c.shown + "\" is a FIFO"),
              std::string::npos)
        << err.str();
  }
}

TEST(Problems, UnmeasuredTestsShareALinePerRunOfThreads) {
  // The outcome arrays are global, so each slot is set first; one left over from elsewhere would
  // add a line to the expected text.
  for (auto& outcome : single_outcomes) outcome = outcome_measured;
  for (auto& test : thread_outcomes)
    for (auto& outcome : test) outcome = outcome_measured;
  single_outcomes[test_bytewise_write] = outcome_write_failed;
  // Threads 1 and 2 never ran the stream test; thread 3's open failed.
  thread_outcomes[test_stream_files][1] = outcome_not_run;
  thread_outcomes[test_stream_files][2] = outcome_not_run;
  thread_outcomes[test_stream_files][3] = outcome_not_opened;
  // Past the team: never reported, whatever the slot holds.
  thread_outcomes[test_bulk_read][4] = outcome_wrong_size;

  std::ostringstream err;
  // With a team of 4, slots 0 to 3 count. The result says whether any line was printed.
  EXPECT_TRUE(print_unmeasured_tests(err, 4));
  // Neighbouring threads with the same outcome merge into "threads 1-2", while thread 3 has
  // another outcome and gets its own line. Lines follow the order of the tests, so the stream
  // threads come before the single-thread write failure.
  EXPECT_EQ(err.str(),
            "ulvane-yelb: Power of Handling Files -- Lower (streams), threads 1-2: the figures do "
            "not measure the disk: no thread ran it (the runtime started a smaller team than the "
            "report names)\n"
            "ulvane-yelb: Power of Handling Files -- Lower (streams), thread 3: the figures do not "
            "measure the disk: a file could not be created or opened\n"
            "ulvane-yelb: Low writing speed, single thread: the figures do not measure the disk: a "
            "write failed or came up short (is the disk full?)\n");

  // Slot 4 of the bulk read keeps its wrong size, so the empty result below also shows that slots
  // past the team are skipped.
  single_outcomes[test_bytewise_write] = outcome_measured;
  thread_outcomes[test_stream_files][1] = thread_outcomes[test_stream_files][2] =
      thread_outcomes[test_stream_files][3] = outcome_measured;
  std::ostringstream none;
  EXPECT_FALSE(print_unmeasured_tests(none, 4));
  EXPECT_EQ(none.str(), "");
  for (auto& test : thread_outcomes)
    for (auto& outcome : test) outcome = outcome_not_run;
}

}  // namespace
