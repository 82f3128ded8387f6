// Temporary directories and whole-file reads for the tests.
#include "files.hpp"

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

TempDir::TempDir(std::string_view prefix, const std::filesystem::path& root) {
  std::string pattern = (root / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the unique name over the six X's in pattern's own buffer, so path_ is taken
  // from it only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Filesystem errors land here instead of being thrown; an exception leaving the destructor would
  // terminate the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path memory_temp_root() {
  const char* shm = "/dev/shm";
  struct statfs fs {};
  // Creating entries in a directory takes both write and search permission.
  if (statfs(shm, &fs) == 0 && fs.f_type == TMPFS_MAGIC && access(shm, W_OK | X_OK) == 0)
    return shm;
  return std::filesystem::temp_directory_path();
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  // An empty file sets failbit on text, yet str() still returns an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace test_support
