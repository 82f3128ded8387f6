// A console reporter that also collects the median time per iteration of
// every case and, at the end, prints plain/program and syscalls/program for
// each loop body.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  // loop body -> variant (program, plain, syscalls) -> median ns/iteration
  std::map<std::string, std::map<std::string, double>> medians_;
  // Single runs, used when no repetitions were asked for.
  std::map<std::string, std::map<std::string, double>> singles_;
};
