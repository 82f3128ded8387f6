// Replays inputs through the fuzz target's entry point without libFuzzer,
// so that the normal build (g++, no sanitizer runtime needed) checks that
// the seed corpus and every saved crash input still go through cleanly.
//
// Usage: results_fuzz_replay SEED_DIR CRASH_DIR
// Files in SEED_DIR are results files; each is preceded by a results-file
// name line, as run-fuzzer.sh seeds the corpus. Files in CRASH_DIR are fed
// as saved (README.md excepted). A crash aborts the process; exit status 1
// when a folder cannot be read or SEED_DIR holds nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr const char* seed_name =
    "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026.txt\n";

// Feeds every regular file of the folder; -1 when the folder cannot be read.
int replay(const std::filesystem::path& folder, const std::string& prefix) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) {
    std::cerr << "results_fuzz_replay: cannot read " << folder << ": " << error.message() << '\n';
    return -1;
  }
  int count = 0;
  for (const auto& entry : entries) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string input = prefix + std::string(std::istreambuf_iterator<char>(file), {});
    std::cout << "replaying " << entry.path().filename().string() << '\n';
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    count++;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: results_fuzz_replay SEED_DIR CRASH_DIR\n";
    return 2;
  }
  int seeds = replay(argv[1], seed_name);
  int crashes = replay(argv[2], "");
  if (seeds <= 0 || crashes < 0) return 1;
  std::cout << seeds << " seeds and " << crashes << " saved crash inputs replayed\n";
  return 0;
}
