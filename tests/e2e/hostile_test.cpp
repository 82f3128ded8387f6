// Runs in a hostile or busy working directory: names the run creates taken
// by links, directories or FIFOs, closed standard output, a results file
// that cannot be written, another run holding the directory, a file-size
// limit, a console that cannot be written, an overflowed thread count. Each run must end (no crash,
// no hang), tell what went wrong on standard error and in its exit status, and leave every file
// outside its directory as it was. Scratch-file calls fail through the preloaded shim where the
// test is not about them, so each run takes seconds.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "run_checks.hpp"

namespace e2e {
namespace {

// The results-file names a run started within the next few seconds may
// use, in the test zone.
std::vector<std::string> coming_results_names() {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t <= now + 5; t++) {
    const std::time_t shifted = t + test_zone_offset;
    std::tm local{};
    gmtime_r(&shifted, &local);
    char text[64];
    asctime_r(&local, text);
    names.push_back(std::string("results_ulvane_yelb_mac @ ") + test_zone_name + " time " + text +
                    ".txt");
  }
  return names;
}

// A file outside the run's directory that a link may point at.
struct Victim {
  TempDir dir{"ulvane-yelb-victim"};
  fs::path file = dir.path() / "victim";
  const std::string content = "the victim's own bytes\n";
  Victim() { std::ofstream(file, std::ios::binary) << content; }
  void expect_unchanged() const { EXPECT_EQ(read_file(file), content) << file; }
};

struct RefusalCase {
  const char* what;
  int threads;
  // Puts the obstacle into dir; may point links at the victim.
  std::function<void(const fs::path& dir, const Victim& victim)> plant;
  const char* error;  // what standard error must say
};

TEST(HostileDirectory, ANameInTheWayIsRefusedBeforeAnythingChanges) {
  const auto link_at = [](const char* name) {
    return [name](const fs::path& dir, const Victim& v) { fs::create_symlink(v.file, dir / name); };
  };
  const RefusalCase cases[] = {
      {"directory with a file in it", 1,
       [](const fs::path& dir, const Victim&) {
         fs::create_directory(dir / "data-x86-64-Linux.tmp");
         std::ofstream(dir / "data-x86-64-Linux.tmp" / "k") << "k";
       },
       "\"data-x86-64-Linux.tmp\" is a directory"},
      {"thread 0's scratch name is a directory", 2,
       [](const fs::path& dir, const Victim&) {
         fs::create_directory(dir / "data-x86-64-Linux-0.tmp");
         std::ofstream(dir / "data-x86-64-Linux-0.tmp" / "k") << "k";
       },
       "\"data-x86-64-Linux-0.tmp\" is a directory"},
      {"empty directory", 1,
       [](const fs::path& dir, const Victim&) {
         fs::create_directory(dir / "data-x86-64-Linux.tmp");
       },
       "\"data-x86-64-Linux.tmp\" is a directory"},
      {"link at the copy", 1, link_at("data-x86-64-Linux"),
       "\"data-x86-64-Linux\" is a symbolic link"},
      {"link at the scratch file", 1, link_at("data-x86-64-Linux.tmp"),
       "\"data-x86-64-Linux.tmp\" is a symbolic link"},
      {"link at thread 1's copy", 2, link_at("data-x86-64-Linux-1"),
       "\"data-x86-64-Linux-1\" is a symbolic link"},
      {"link at thread 1's scratch file", 2, link_at("data-x86-64-Linux-1.tmp"),
       "\"data-x86-64-Linux-1.tmp\" is a symbolic link"},
      {"hard link at the scratch file", 1,
       [](const fs::path& dir, const Victim& v) {
         fs::create_hard_link(v.file, dir / "data-x86-64-Linux.tmp");
       },
       "\"data-x86-64-Linux.tmp\" is a regular file with other names"},
      {"links at the coming results-file names", 1,
       [](const fs::path& dir, const Victim& v) {
         for (const auto& name : coming_results_names()) fs::create_symlink(v.file, dir / name);
       },
       "\\n.txt\" is a symbolic link"},
      {"FIFO at the scratch file", 1,
       [](const fs::path& dir, const Victim&) {
         ASSERT_EQ(mkfifo((dir / "data-x86-64-Linux.tmp").c_str(), 0600), 0);
       },
       "\"data-x86-64-Linux.tmp\" is a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Victim victim;
    c.plant(dir.path(), victim);
    std::vector<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      before.push_back(entry.path());
    RunOptions options = options_for(c.threads);
    options.timeout_seconds = 60;  // a FIFO opened for reading would block for ever
    const RunResult result = run(dir.path(), options);
    EXPECT_EQ(result.exit_status, status_refused) << result.err;
    EXPECT_EQ(result.out, "");
    expect_errors(result, {c.error, "Nothing was changed"});
    std::vector<fs::path> after;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      after.push_back(entry.path());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    victim.expect_unchanged();
  }
}

TEST(HostileDirectory, ASecondRunInTheDirectoryIsRefused) {
  TempDir dir;
  // The lock another run would hold for as long as it runs.
  const int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const RunResult refused = run(dir.path(), options_for(1));
  EXPECT_EQ(refused.exit_status, status_refused);
  EXPECT_EQ(refused.out, "");
  expect_errors(refused, {"another run is using this directory (" + dir.path().string() + ")"});
  EXPECT_TRUE(fs::is_empty(dir.path()));
  close(held);

  // Once the other run has ended, the directory is free again.
  const RunResult later = run(dir.path(), failing_scratch_files(1));
  Expectations e;
  e.read_open_fails = true;
  expect_complete_run(later, dir.path(), e, true, status_unmeasured);
}

// A closed standard descriptor is filled with /dev/null before anything is
// opened, so neither the directory lock nor the results file takes its
// place and the results file holds its own report alone.
TEST(HostileDirectory, ClosedStandardDescriptorsKeepTheResultsFileItsOwn) {
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    TempDir dir;
    RunOptions options = failing_scratch_files(2);
    options.close_descriptor = closed;
    const RunResult result = run(dir.path(), options);
    EXPECT_EQ(result.exit_status, status_unmeasured) << result.err;
    if (closed == 1) {
      EXPECT_EQ(result.out, "");
    }
    if (closed == 2) {
      EXPECT_EQ(result.err, "");
    }
    const auto file = results_file(dir.path());
    ASSERT_TRUE(file.has_value());
    Expectations e;
    e.threads = 2;
    e.read_open_fails = true;
    Transcript report("results file", split_lines(read_file(*file)));
    try {
      expect_results_file(report, e);
    } catch (const Mismatch& m) {
      ADD_FAILURE() << m.what() << "\n--- results file ---\n" << read_file(*file);
    }
  }
}

TEST(HostileDirectory, AResultsFileThatCannotBeSavedIsNeverClaimedSaved) {
  const std::string long_zone = "<" + std::string(300, 'Z') + ">5";
  const struct {
    const char* what;
    std::optional<std::string> tmpfs;
    std::optional<std::string> zone;
    std::vector<std::string> errors;
    bool partial_file;  // a cut results file is left
  } cases[] = {
      // Room for one page: the report fills it and the rest is lost.
      {"results file fills the disk",
       "size=4k",
       std::nullopt,
       {"the results could not be saved in", "No space left on device"},
       true},
      {"name too long to create",
       std::nullopt,
       long_zone,
       {"the results could not be saved in", "File name too long"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tmpfs && !can_mount_tmpfs()) {
      std::cout << "skipped: " << c.what << ": no tmpfs mount in a private mount namespace\n";
      continue;
    }
    TempDir dir;
    RunOptions options = failing_scratch_files(3);
    options.tmpfs_options = c.tmpfs;
    if (c.zone) options.env["TZ"] = *c.zone;
    const RunResult result = run(dir.path(), options);
    EXPECT_EQ(result.exit_status, status_unmeasured | status_not_saved) << result.err;
    expect_errors(result, c.errors);
    EXPECT_EQ(result.out.find("Results have been saved"), std::string::npos);
    EXPECT_TRUE(result.out.ends_with("\n\n\nPress Enter to Exit.\n"));
    const auto file = results_file(result.dir);
    EXPECT_EQ(file.has_value(), c.partial_file);
    if (file) {
      EXPECT_EQ(fs::file_size(*file), 4096u);
    }
  }
}

// The file-handling cycles fail through the shim, alone, so that a run takes
// a second while its transfers really write and read.
RunOptions failing_cycles(int threads) {
  RunOptions options = options_for(threads);
  options.preload = ULVANE_YELB_SHIM;
  options.env["ULVANE_SHIM_FAIL_CYCLES"] = "1";
  options.timeout_seconds = 600;
  return options;
}

// A file-size limit makes writes fail instead of killing the run, and a
// console that cannot be written is told: the run goes on to its end,
// standard error names what failed, and the statuses combine as bits.
TEST(HostileDirectory, AFileSizeLimitOrAnUnwritableConsoleIsToldAndTheRunEnds) {
  const std::string write_failed =
      "Low writing speed, single thread: the figures do not measure the disk: a write failed or "
      "came up short";
  const std::string thread_write_failed =
      "Low writing speed, thread 0: the figures do not measure the disk: a write failed";
  const std::string short_read =
      "High reading speed, single thread: the figures do not measure the disk: the file to read "
      "was not 8388608 bytes long";
  const std::string console_lost =
      "ulvane-yelb: the console report could not be written: No space left on device";
  const struct {
    const char* what;
    RunOptions options;
    std::optional<unsigned long> file_size_limit;
    std::optional<std::string> console;
    int status;
    std::vector<std::string> errors;
    std::optional<std::uintmax_t> scratch_size;  // of data-x86-64-Linux.tmp, when it is written
    bool whole_results_file;
  } cases[] = {
      // The scratch files stop at the limit; report and results file are whole.
      {"file-size limit of 64 KiB",
       failing_cycles(1),
       65536,
       std::nullopt,
       status_unmeasured,
       {write_failed, thread_write_failed, short_read},
       65536,
       true},
      // The results file stops at the limit too, and the console is full.
      {"file-size limit of 2 KiB, console on /dev/full",
       failing_cycles(1),
       2048,
       "/dev/full",
       status_unmeasured | status_not_saved | status_console_lost,
       {write_failed, "the results could not be saved in \"", "\": File too large", console_lost},
       2048,
       false},
      // Only the console is lost: the results file is whole and saved.
      {"console on /dev/full",
       failing_scratch_files(1),
       std::nullopt,
       "/dev/full",
       status_unmeasured | status_console_lost,
       {console_lost},
       std::nullopt,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options = c.options;
    options.file_size_limit = c.file_size_limit;
    options.console = c.console;
    const RunResult result = run(dir.path(), options);
    Expectations e;
    e.read_open_fails = c.options.env.count("ULVANE_SHIM_FAIL") != 0;
    if (!c.console) {
      expect_complete_run(result, dir.path(), e, true, c.status);
    } else {
      EXPECT_EQ(result.exit_status, c.status) << result.err;
      EXPECT_EQ(result.out, "");
    }
    expect_errors(result, c.errors);
    const auto file = results_file(dir.path());
    ASSERT_TRUE(file.has_value());
    if (c.whole_results_file) {
      Transcript report("results file", split_lines(read_file(*file)));
      try {
        expect_results_file(report, e);
      } catch (const Mismatch& m) {
        ADD_FAILURE() << m.what() << "\n--- results file ---\n" << read_file(*file);
      }
    } else {
      EXPECT_EQ(fs::file_size(*file), *c.file_size_limit);
    }
    if (c.scratch_size) {
      for (const char* name : {"data-x86-64-Linux.tmp", "data-x86-64-Linux-0.tmp"}) {
        EXPECT_EQ(fs::file_size(dir.path() / name), *c.scratch_size) << name;
        EXPECT_EQ(read_file(dir.path() / name), std::string(*c.scratch_size, '\x0B')) << name;
      }
    }
  }
}

TEST(HostileDirectory, AWorkingDirectoryDeeperThanAnyPathBufferIsPrintedWhole) {
  TempDir top;
  fs::path deep = top.path();
  while (deep.string().size() < 2200) deep /= std::string(200, 'd');
  fs::create_directories(deep);
  const RunResult result = run(deep, failing_scratch_files(1));
  Expectations e;
  e.read_open_fails = true;
  expect_complete_run(result, deep, e, true, status_unmeasured);
}

TEST(ThreadCount, TheThreadLineNamesTheTeamThatRuns) {
  const int more_than_processors = static_cast<int>(std::thread::hardware_concurrency()) + 4;
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    int threads;
    bool limit_line;
  } cases[] = {
      // Overflowed requests count as above the cap; the thread limit keeps
      // the run affordable here.
      {"4294967295 threads",
       {{"OMP_NUM_THREADS", "4294967295"}, {"OMP_THREAD_LIMIT", "2"}},
       2,
       true},
      {"4294967296 threads",
       {{"OMP_NUM_THREADS", "4294967296"}, {"OMP_THREAD_LIMIT", "2"}},
       2,
       true},
      {"2147483648 threads",
       {{"OMP_NUM_THREADS", "2147483648"}, {"OMP_THREAD_LIMIT", "2"}},
       2,
       true},
      {"thread limit 1", {{"OMP_NUM_THREADS", "4"}, {"OMP_THREAD_LIMIT", "1"}}, 1, false},
      // More threads than processors, where dynamic adjustment would cut
      // the team down to the idle processors.
      {"dynamic teams",
       {{"OMP_NUM_THREADS", std::to_string(more_than_processors)}, {"OMP_DYNAMIC", "true"}},
       more_than_processors,
       false},
      // No active levels: every region would run with one thread.
      {"no active levels", {{"OMP_NUM_THREADS", "2"}, {"OMP_MAX_ACTIVE_LEVELS", "0"}}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options = failing_scratch_files(1);
    for (const auto& [name, value] : c.env) options.env[name] = value;
    const RunResult result = run(dir.path(), options);
    Expectations e;
    e.threads = c.threads;
    e.limit_line = c.limit_line;
    e.read_open_fails = true;
    expect_complete_run(result, dir.path(), e, true, status_unmeasured);
    const std::string last = "threads 0-" + std::to_string(c.threads - 1);
    expect_errors(result, {"High writing speed, " + (c.threads == 1 ? "thread 0" : last)});
  }
}

}  // namespace
}  // namespace e2e
