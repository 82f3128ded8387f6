// Peak resident memory of the results tool's JSON export against the size
// of its input. Builds pairs of results files of three sizes from a real
// report (its thread blocks repeated for many threads), runs
//   ulvane-yelb-results --json -o /dev/null FILE FILE
// on each pair and reads the child's peak RSS from wait4. The export must
// stay under 4 x the input's size + 64 MiB; the exit status says whether
// every size did.
// Usage: export-memory [TOOL [REPORT]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The report with every multi-thread block of "Thread:0" lines (and the MB
// lines between them) repeated for threads 0 to threads - 1.
std::string widened_report(const std::string& report, int threads) {
  std::istringstream lines(report);
  std::string out, block;
  auto flush_block = [&] {
    for (int t = 0; t < threads; t++) {
      std::string copy = block;
      const std::string prefix = "Thread:" + std::to_string(t) + " ";
      for (std::size_t at = 0; (at = copy.find("Thread:0 ", at)) != std::string::npos;
           at += prefix.size())
        copy.replace(at, 9, prefix);
      out += copy;
    }
    block.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Thread(s): ", 0) == 0) line = "Thread(s): " + std::to_string(threads);
    const bool in_block = line.rfind("Thread:0 ", 0) == 0 ||
                          (!block.empty() && line.rfind("Conventionally, it was:", 0) == 0);
    if (in_block) {
      block += line + "\n";
      continue;
    }
    if (!block.empty()) flush_block();
    out += line + "\n";
  }
  if (!block.empty()) flush_block();
  return out;
}

// Peak resident set of the tool run on files, in KiB; -1 if it failed.
long peak_kib(const std::string& tool, const std::vector<std::string>& files) {
  std::vector<std::string> args{tool, "--json", "-o", "/dev/null"};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = argc > 1 ? argv[1] : ULVANE_YELB_RESULTS_TOOL;
  const fs::path report_path = argc > 2 ? argv[2] : ULVANE_YELB_REPORT_FIXTURE;
  const std::string report = read_all(report_path);
  if (report.empty()) {
    std::fprintf(stderr, "export-memory: cannot read %s\n", report_path.c_str());
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("export-memory-" + std::to_string(getpid()));
  fs::create_directories(dir);

  // Each file just under the size given, two files a size.
  const double base = static_cast<double>(widened_report(report, 1).size());
  const double bytes_per_thread =
      (static_cast<double>(widened_report(report, 101).size()) - base) / 100;
  bool all_within = true;
  std::printf("%10s %10s %10s %14s %14s\n", "input MiB", "figures", "peak MiB", "bound MiB",
              "peak/input");
  for (double file_mib : {1.0, 4.0, 15.9}) {
    // Longer thread numbers make longer lines: shrink until it fits.
    const double target = file_mib * 1048576;
    int threads = 1 + static_cast<int>((target - base) / bytes_per_thread);
    std::string text = widened_report(report, threads);
    while (static_cast<double>(text.size()) > target) {
      threads = static_cast<int>(threads * target / static_cast<double>(text.size()));
      text = widened_report(report, threads);
    }
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt"}) {
      files.push_back((dir / name).string());
      std::ofstream(files.back(), std::ios::binary) << text;
    }
    const double input_mib = 2.0 * static_cast<double>(text.size()) / 1048576;
    const long figures = 2L * (12 + 6 * (2L * threads + 2));
    const long peak = peak_kib(tool, files);
    const double peak_mib = static_cast<double>(peak) / 1024;
    const double bound_mib = 4 * input_mib + 64;
    const bool within = peak >= 0 && peak_mib < bound_mib;
    all_within = all_within && within;
    std::printf("%10.1f %10ld %10.1f %14.1f %14.2f%s\n", input_mib, figures, peak_mib, bound_mib,
                peak_mib / input_mib, within ? "" : "  OVER THE BOUND (or the tool failed)");
  }
  fs::remove_all(dir);
  return all_within ? 0 : 1;
}
