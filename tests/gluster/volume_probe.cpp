// A small program for the GlusterFS hosts' test.
//
//   volume_probe share DIR...   (under mpirun) each process writes a file
//       named by its host and rank into every DIR, all meet at a barrier,
//       then each reads every process's file in every DIR back. Each
//       process prints one line: "rank R host H: saw N of N files in D
//       directories", or what it missed. The status is 0 only when every
//       process saw every file.
//   volume_probe cycles N DIR   (alone) times N of the benchmark's stream
//       file life cycles in DIR, in one thread, and prints the time a cycle
//       took.
#include <mpi.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "phases/cycles.hpp"

namespace {

constexpr std::size_t name_size = 64;

std::string own_host() {
  std::array<char, name_size> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return "unknown";
  return name.data();
}

std::string probe_file(const std::string& dir, const std::string& host, int rank) {
  return dir + "/probe-" + host + "-rank-" + std::to_string(rank);
}

std::string expected_text(const std::string& host, int rank) {
  return host + " " + std::to_string(rank) + "\n";
}

int share(const std::vector<std::string>& dirs) {
  int rank = 0, size = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  const std::string host = own_host();

  std::array<char, name_size> mine{};
  host.copy(mine.data(), name_size - 1);
  std::vector<char> all(name_size * static_cast<std::size_t>(size));
  MPI_Allgather(mine.data(), name_size, MPI_CHAR, all.data(), name_size, MPI_CHAR, MPI_COMM_WORLD);

  std::ostringstream problems;
  for (const auto& dir : dirs) {
    std::ofstream out(probe_file(dir, host, rank), std::ios::binary);
    out << expected_text(host, rank);
    out.close();
    if (!out) problems << " could not write " << probe_file(dir, host, rank) << ";";
  }
  MPI_Barrier(MPI_COMM_WORLD);

  int seen = 0;
  for (const auto& dir : dirs) {
    for (int other = 0; other < size; other++) {
      const std::string other_host(&all[name_size * static_cast<std::size_t>(other)]);
      const std::string name = probe_file(dir, other_host, other);
      std::ifstream in(name, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      if (in && text.str() == expected_text(other_host, other)) {
        seen++;
      } else {
        problems << " missed " << name << ";";
      }
    }
  }
  const int wanted = size * static_cast<int>(dirs.size());
  std::printf("rank %d host %s: saw %d of %d files in %zu directories%s\n", rank, host.c_str(),
              seen, wanted, dirs.size(), problems.str().c_str());
  std::fflush(stdout);

  int failed = seen == wanted && problems.str().empty() ? 0 : 1, any_failed = 0;
  MPI_Allreduce(&failed, &any_failed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  return any_failed;
}

int cycles(long count, const std::string& dir) {
  if (chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  const char* name = "volume-probe-cycle.tmp";
  std::ofstream out;
  std::ifstream in;
  bool all_opened = true;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; i++) {
    stream_file_cycle(out, in, name);
    all_opened = all_opened && !out.fail() && !in.fail();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  std::printf("%ld stream file cycles in %s: %.3f s, %.3f ms a cycle\n", count, dir.c_str(),
              spent.count(), spent.count() * 1000 / static_cast<double>(count));
  if (!all_opened) std::printf("some of the cycles' files could not be opened\n");
  return all_opened ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "cycles" && argc == 4) return cycles(std::atol(argv[2]), argv[3]);
  if (mode == "share" && argc > 2) {
    MPI_Init(&argc, &argv);
    const int status = share(std::vector<std::string>(argv + 2, argv + argc));
    MPI_Finalize();
    return status;
  }
  std::fprintf(stderr, "usage: volume_probe share DIR... | volume_probe cycles N DIR\n");
  return 2;
}
