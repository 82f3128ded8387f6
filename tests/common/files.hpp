// Temporary directories and whole-file reads, shared by the test suites.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "ulvane-yelb-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Whole content of a file; throws std::runtime_error when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace test_support
