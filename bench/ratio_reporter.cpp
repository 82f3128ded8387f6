// Median collection and the ratio table of the calibration benchmark.
#include "ratio_reporter.hpp"

#include <cstdio>

namespace {
// Splits "byte_write_plain" into "byte_write" and "plain".
bool split_case(const std::string& name, std::string& body, std::string& variant) {
  // The last underscore is the cut, because loop bodies contain underscores too:
  // "byte_write_plain" has its first at 4 and its last at 10.
  const auto underscore = name.rfind('_');
  if (underscore == std::string::npos) return false;
  body = name.substr(0, underscore);
  variant = name.substr(underscore + 1);
  return true;
}
}  // namespace

// Prints the runs as usual, then files their times by body and variant for Finalize(). A repeated
// case overwrites its entry in singles_, so the last repetition stays there.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    std::string body, variant;
    if (!split_case(run.run_name.function_name, body, variant)) continue;
    const double ns = run.GetAdjustedRealTime();  // in the run's time unit
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
      medians_[body][variant] = ns;
    else if (run.run_type == Run::RT_Iteration)
      singles_[body][variant] = ns;
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  // A single median switches the whole table to medians_; cases that have only single runs are
  // then left out.
  const auto& table = medians_.empty() ? singles_ : medians_;
  std::printf("\n%s time per iteration (ns) and ratios to the program's loop body\n",
              medians_.empty() ? "Single-run" : "Median");
  std::printf("%-24s %12s %12s %12s %12s %14s\n", "loop body", "program", "plain", "syscalls",
              "plain/program", "syscalls/program");
  for (const auto& [body, variants] : table) {
    const auto get = [&](const char* v) {
      const auto it = variants.find(v);
      // A variant that was not run, or was filtered out, shows as 0.0.
      return it == variants.end() ? 0.0 : it->second;
    };
    const double program = get("program"), plain = get("plain"), syscalls = get("syscalls");
    // With program at 200 and plain at 150 the ratio is 0.750; a missing program time gives 0
    // instead of a division by zero.
    std::printf("%-24s %12.1f %12.1f %12.1f %12.3f %14.3f\n", body.c_str(), program, plain,
                syscalls, program > 0 ? plain / program : 0.0,
                program > 0 ? syscalls / program : 0.0);
  }
}
