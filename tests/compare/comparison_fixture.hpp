// The fixture of the whole comparisons with the stand-in benchmark: two
// measured directories, the stand-in's state folder, and an output place.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/files.hpp"
#include "run_compare.hpp"

namespace compare_test {

namespace fs = std::filesystem;

class Comparison : public ::testing::Test {
 protected:
  Comparison() {
    fs::create_directory(a_);
    fs::create_directory(b_);
    fs::create_directory(state_);
  }

  // The environment for the stand-in; growth per run as given.
  std::vector<std::string> env(const std::string& growth = "1",
                               std::vector<std::string> more = {}) const {
    more.push_back("STAND_IN_STATE=" + state_.string());
    more.push_back("STAND_IN_REPORT=" RESULTS_FIXTURES "/ext4-run-1.txt");
    more.push_back("STAND_IN_GROWTH=" + growth);
    return more;
  }

  std::vector<std::string> args(std::vector<std::string> options) const {
    options.insert(options.begin(), {"--benchmark", STAND_IN_BENCHMARK});
    return options;
  }

  // How many times the stand-in ran.
  int runs() const {
    std::ifstream count(state_ / "count");
    int n = 0;
    count >> n;
    return n;
  }

  // The directory of each run in turn, by its label ("a", "b", ...).
  std::string run_letters() const {
    std::ifstream log(state_ / "runs");
    std::string out, line;
    while (std::getline(log, line)) {
      std::size_t slash = line.rfind("/.ulvane-yelb-compare-");
      out += line.substr(0, slash).substr(line.substr(0, slash).rfind('/') + 1);
    }
    return out;
  }

  test_support::TempDir temp_{"compare-test"};
  fs::path a_ = temp_.path() / "a";
  fs::path b_ = temp_.path() / "b";
  fs::path state_ = temp_.path() / "state";
  fs::path out_ = temp_.path() / "out";
};

}  // namespace compare_test
