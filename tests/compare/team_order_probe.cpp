// Runs a few rounds of the team's bulk blocks (a read, then a write) of
// two threads in two directories under the given folder, for a test that
// watches their calls through the call shim.
// Usage: team_order_probe FOLDER
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/block_runner.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  namespace fs = std::filesystem;
  std::vector<engine::Place> places;
  for (const char* label : {"a", "b"}) {
    const fs::path work = fs::path(argv[1]) / label;
    fs::create_directory(work);
    places.push_back({label, work.string(), ::open(work.c_str(), O_RDONLY | O_DIRECTORY)});
  }
  for (const engine::TestRow& test : engine::test_rows) {
    if (!engine::is_bulk(test.id)) continue;
    engine::FigureBlocks blocks(places, test, 2, 0.01, [] { return false; });
    for (int round = 0; round < 3; round++) {
      const engine::RoundResult result = blocks.next(round);
      if (!result.failure.empty()) {
        std::fprintf(stderr, "%s\n", result.failure.c_str());
        return 1;
      }
    }
  }
  for (const engine::Place& place : places) ::close(place.fd);
  return 0;
}
