// Directories as groups: which entries count, and groups split by thread
// count instead of mixing figures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "results/reading/groups.hpp"
#include "support.hpp"

namespace {

TEST(Groups, ADirectoryHoldsItsResultsFilesOnly) {
  results_test::TempDir dir;
  std::string later = "results_ulvane_yelb_mac @ UTC time Tue Dec 15 01:00:00 2026\n.txt";
  std::string earlier = "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026\n.txt";
  // The later file is made first, so the expected order is not just the order of creation. The
  // content is only "x": files are chosen by name, and the right beginning without a time, as in
  // "notes.txt", is not enough.
  for (const std::string& name : {later, earlier, std::string("chart.svg"),
                                  std::string("results_ulvane_yelb_mac @ notes.txt")}) {
    std::ofstream(dir.path() / name) << "x";
  }
  std::filesystem::create_directory(dir.path() / "sub");
  std::vector<results::GroupNote> notes;
  std::string path = dir.path().string();
  EXPECT_EQ(results::results_files_in(path, notes),
            (std::vector<std::string>{path + "/" + earlier, path + "/" + later}));
  // Entries that are not results files, the folder "sub" among them, are passed over without a
  // note.
  EXPECT_TRUE(notes.empty());

  // Notes are added to the same list: an existing directory without results files and a missing
  // one give different reasons.
  results::results_files_in((dir.path() / "sub").string(), notes);
  results::results_files_in((dir.path() / "absent").string(), notes);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].reason, "no results files (results_ulvane_yelb_mac @ ...) in it");
  EXPECT_EQ(notes[1].reason, "cannot read: No such file or directory");
}

TEST(Groups, RunsOfDifferentThreadCountsAreKeptApart) {
  results::Run one = results_test::load_fixture("run-1-thread.txt").run;
  results::Run two = results_test::load_fixture("run-2-threads.txt").run;
  results::Run unknown = one;
  unknown.threads.reset();
  std::vector<results::GroupNote> notes;
  // The runs go in as 2, 1, unknown, 2 threads. They come out as groups for 1, 2 and unknown, with
  // both runs of 2 threads together.
  std::vector<results::Group> groups = results::split_by_threads(
      {{"mixed", true, {two, one, unknown, two}}, {"plain", true, {one, one}}}, notes);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].label, "mixed [1 thread]");
  EXPECT_EQ(groups[0].runs.size(), 1u);
  EXPECT_EQ(groups[1].label, "mixed [2 threads]");
  EXPECT_EQ(groups[1].runs.size(), 2u);
  EXPECT_EQ(groups[2].label, "mixed [threads unknown]");
  // All runs here have one thread count, so the group is not split and its label gets no addition.
  EXPECT_EQ(groups[3].label, "plain");
  EXPECT_EQ(results::group_threads(groups[1]), 2);
  EXPECT_EQ(results::group_caption(groups[3]), "plain: 2 runs, 1 thread");
  // Only the group that was split is told about, once, however many parts it gave.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].label, "mixed");
  EXPECT_EQ(notes[0].reason,
            "runs with different thread counts (1 thread, 2 threads, threads unknown): their "
            "figures are kept apart by thread count");
}

}  // namespace
