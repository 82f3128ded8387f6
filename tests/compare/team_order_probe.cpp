// Runs a few rounds of the team's bulk blocks (a read, then a write) of
// two threads in two directories under the given folder, for a test that
// watches their calls through the call shim.
// Usage: team_order_probe FOLDER
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "compare/blocks/block_runner.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  namespace fs = std::filesystem;
  std::vector<compare::blocks::Place> places;
  for (const char* label : {"a", "b"}) {
    const fs::path work = fs::path(argv[1]) / label;
    fs::create_directory(work);
    places.push_back({label, work.string(), ::open(work.c_str(), O_RDONLY | O_DIRECTORY)});
  }
  for (const compare::blocks::FigureTest& test : compare::blocks::figure_tests) {
    if (!compare::blocks::is_bulk(test.id)) continue;
    compare::blocks::FigureBlocks blocks(places, test, 2, 0.01, [] { return false; });
    for (int round = 0; round < 3; round++) {
      const compare::blocks::RoundResult result = blocks.next(round);
      if (!result.failure.empty()) {
        std::fprintf(stderr, "%s\n", result.failure.c_str());
        return 1;
      }
    }
  }
  for (const compare::blocks::Place& place : places) ::close(place.fd);
  return 0;
}
