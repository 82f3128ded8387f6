// Standard-error lines of a run that refused to start or did not complete
// its work.
#include "report/problems.hpp"

#include <string>

#include "report/vocabulary.hpp"
#include "state/state.hpp"

namespace {
// "thread 3" or "threads 0-2" for the run of threads first..last.
std::string thread_span(std::int32_t first, std::int32_t last) {
  // Both ends are included: 3 and 3 give "thread 3", 0 and 2 give "threads 0-2".
  return first == last ? "thread " + std::to_string(first)
                       : "threads " + std::to_string(first) + "-" + std::to_string(last);
}

void print_unmeasured(std::ostream& err, test_id test, const std::string& scope,
                      test_outcome outcome) {
  err << unmeasured_sentence(benchmark_program, test, scope, outcome, thread_unit) << std::endl;
}
}  // namespace

void print_name_in_the_way(std::ostream& err, const char* name, const char* what) {
  err << name_in_the_way_sentence(benchmark_program, name, what) << std::endl;
}

void print_no_standard_descriptors(std::ostream& err) {
  err << no_standard_descriptors_sentence(benchmark_program) << std::endl;
}

void print_directory_busy(std::ostream& err, const char* dir) {
  err << directory_busy_sentence(benchmark_program, dir) << std::endl;
}

// Reports test by test, the single-thread outcome before those of the threads. With a thread_count
// of 0 only the single-thread outcomes are looked at.
bool print_unmeasured_tests(std::ostream& err, std::int32_t thread_count) {
  bool any = false;
  for (int t = 0; t < test_count; t++) {
    const auto test = static_cast<test_id>(t);
    if (single_outcomes[test] != outcome_measured) {
      print_unmeasured(err, test, "single thread", single_outcomes[test]);
      any = true;
    }
    // Threads in a row with the same outcome share one line.
    for (std::int32_t first = 0; first < thread_count && first < slot_count;) {
      // Finds one run of equal outcomes per pass. If threads 1 and 2 of four failed alike and 0
      // and 3 were measured, the runs are 0, 1-2 and 3, and only "threads 1-2" is printed.
      const test_outcome outcome = thread_outcomes[test][first];
      std::int32_t last = first;
      // The bound on slot_count is tested before the array is read, so a larger thread_count
      // cannot lead past its end.
      while (last + 1 < thread_count && last + 1 < slot_count &&
             thread_outcomes[test][last + 1] == outcome)
        last++;
      if (outcome != outcome_measured) {
        print_unmeasured(err, test, thread_span(first, last), outcome);
        any = true;
      }
      // Moves past the whole run, printed or not, so that no thread is reported twice and the loop
      // always advances.
      first = last + 1;
    }
  }
  return any;
}

void print_results_not_saved(std::ostream& err, const std::string& path, int error) {
  err << not_saved_sentence(benchmark_program, path, error) << std::endl;
}
