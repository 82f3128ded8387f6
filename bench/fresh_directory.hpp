// What every benchmark case starts from: a fresh working directory of its
// own, and the 8 MiB scratch file of fill bytes a read finds there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "phases/cycles.hpp"

namespace bench_support {

// A fresh working directory for one benchmark case, removed afterwards.
class FreshDirectory {
 public:
  FreshDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ulvane-yelb-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~FreshDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FreshDirectory(const FreshDirectory&) = delete;
  FreshDirectory& operator=(const FreshDirectory&) = delete;

 private:
  std::filesystem::path previous_, path_;
};

// An 8 MiB file of fill bytes at name, as a byte-wise write leaves it.
inline void make_scratch_file(const char* name) {
  constexpr std::size_t length = 8388608;
  std::ofstream out(name, std::ios::binary);
  const std::string data(length, fill_byte);
  out.write(data.data(), static_cast<std::streamsize>(length));
}

}  // namespace bench_support
