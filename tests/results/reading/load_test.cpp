// Reading files from disk: the size bound, and files that are not regular
// files, which must be refused without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "results/reading/load.hpp"
#include "support.hpp"

namespace {

std::string whole_file_problem(const results::LoadedFile& file) {
  for (const auto& d : file.diagnostics) {
    if (d.line == 0) return d.reason;
  }
  return "";
}

// A fixture padded with blank lines to exactly `size` bytes.
void write_padded_fixture(const std::string& path, std::size_t size) {
  std::string text = results_test::read_file(results_test::fixture_path("run-1-thread.txt"));
  // A fixture longer than size would be cut here. The added line ends hold no figures, so the
  // figure count stays that of the fixture.
  text.resize(size, '\n');
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the loader opens the file.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Load, ReadsUpTo16MiBAndNoMore) {
  results_test::TempDir dir;
  std::string at_limit = (dir.path() / "at-limit.txt").string();
  std::string over_limit = (dir.path() / "over-limit.txt").string();
  write_padded_fixture(at_limit, results::max_results_file_bytes);
  write_padded_fixture(over_limit, results::max_results_file_bytes + 1);

  results::LoadedFile kept = results::load_results_file(at_limit);
  // One thread gives 12 + 6 x (2 + 2) = 36 figures.
  EXPECT_EQ(kept.run.figures.size(), 36u);
  EXPECT_EQ(whole_file_problem(kept), "");

  results::LoadedFile refused = results::load_results_file(over_limit);
  EXPECT_FALSE(refused.usable());
  EXPECT_EQ(whole_file_problem(refused), "larger than 16 MiB: not a results file");
}

TEST(Load, RefusesWhatIsNotARegularFile) {
  results_test::TempDir dir;
  std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* problem;
  } cases[] = {{fifo, "not a regular file"},  // opening it for reading alone would block
               {"/dev/null", "not a regular file"},
               {dir.path().string(), "is a directory"},
               {(dir.path() / "absent").string(), "cannot open: No such file or directory"}};
  for (const Case& c : cases) {
    results::LoadedFile file = results::load_results_file(c.path);
    EXPECT_FALSE(file.usable()) << c.path;
    EXPECT_EQ(whole_file_problem(file), c.problem) << c.path;
  }
}

}  // namespace
