// Problems on standard error: one line each, the file's name escaped, and a
// count of those the parser did not keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "results/writing/problems.hpp"

namespace {

TEST(Problems, OneLineEachWithTheCountOfTheUnlisted) {
  results::LoadedFile file;
  file.run.source = "runs/results @ UTC 2026\n.txt";
  file.diagnostics = {{7, "unrecognised line \"x\""}, {0, "3 of 48 figures missing"}};
  std::ostringstream out;
  results::print_problems(out, file);
  EXPECT_EQ(out.str(),
            "runs/results @ UTC 2026\\n.txt:7: unrecognised line \"x\"\n"
            "runs/results @ UTC 2026\\n.txt: 3 of 48 figures missing\n");

  file.unlisted = 901;
  out.str("");
  results::print_problems(out, file);
  EXPECT_NE(out.str().find("\nruns/results @ UTC 2026\\n.txt: 901 more problems not shown\n"),
            std::string::npos)
      << out.str();
}

TEST(Problems, GarbageShowsTheFirstHundredAndCountsTheRest) {
  std::string garbage;
  for (int i = 0; i < 250; i++) garbage += "no report here\n";
  results::LoadedFile file = results::load_results_text("garbage.txt", garbage);
  std::ostringstream out;
  results::print_problems(out, file);
  std::string text = out.str();
  // 100 line problems, the whole-file verdict, then the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 102) << text;
  EXPECT_NE(text.find("garbage.txt:100: unrecognised line"), std::string::npos);
  EXPECT_EQ(text.find("garbage.txt:101:"), std::string::npos);
  EXPECT_TRUE(text.ends_with("garbage.txt: 150 more problems not shown\n")) << text;
}

}  // namespace
