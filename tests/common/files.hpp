// Temporary directories and whole-file reads, shared by the test suites.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// A fresh empty directory under root (by default the system's temporary
// directory), removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "ulvane-yelb-test",
                   const std::filesystem::path& root = std::filesystem::temp_directory_path());
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// /dev/shm when it is a writable memory file system, else the system's
// temporary directory. The long real runs work there: the program's calls
// are the same on any file system, and a memory one spares the kernel
// about a fifth of their time.
std::filesystem::path memory_temp_root();

// Whole content of a file; throws std::runtime_error when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace test_support
