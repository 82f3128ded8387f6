// What a comparison will do before it does it: the order of the runs, how
// many runs a group needs, which figures get a verdict, and how much room
// one run needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/figure.hpp"

namespace compare {

enum class Order {
  interleaved,  // A B B A A B ...: a linear drift affects every group alike
  sequential,   // A A A ... B B B ...: drift over time shows as a difference
};

std::optional<Order> parse_order(std::string_view name);

enum class Method {
  blocks,  // paired short blocks measured by this program itself
  runs,    // whole runs of the benchmark
};

// The method and the first option that does not belong to it.
struct MethodChoice {
  Method method = Method::blocks;
  std::string problem;  // empty when the options fit the method
};

// given: the --method word, empty when not given; options: the long
// options given ("--runs", "--time", ...). Without --method, --runs,
// --order or --benchmark select runs; options of the other method are
// refused.
MethodChoice choose_method(std::string_view given, const std::vector<std::string>& options);

// The longest --time taken: a million hours.
inline constexpr double longest_time_budget = 1e6 * 3600;

// --time read: its seconds, or why it cannot be taken.
struct TimeBudget {
  std::optional<double> seconds;
  std::string problem;  // for "--time TEXT: " + problem
};

// "90s", "5m", "2h": an integer count (decimal digits only) of seconds,
// minutes or hours, from shortest seconds (at least 1 s) to
// longest_time_budget. Every budget the comparison takes is checked here,
// so that one rule says what is too short and what too long.
TimeBudget read_time_budget(std::string_view text, double shortest);

// The directory index of each run in turn: interleaved runs the directories
// forward, then backward, and again (A B C C B A A B C ...).
std::vector<std::size_t> run_order(std::size_t directories, std::size_t runs, Order order);

// A headline figure: a test's single-thread or overall rate. Only these get
// a verdict in the summary.
bool is_headline(const results::FigureKey& key);

// 12 headline figures per directory compared with the first.
std::size_t headline_family(std::size_t directories);

// The smallest number of runs per directory with which the Holm-corrected
// test over the headline figures can reach a verdict at alpha: 6 for two
// directories at 0.05, 7 for three.
std::size_t default_runs(std::size_t directories, double alpha);

// The threads one run will use, for its room: the team the benchmark runs
// (common/thread_count.hpp) with OMP_NUM_THREADS set to the given count, or
// else as it is, and OMP_THREAD_LIMIT as it is, on this many processors.
int expected_threads(std::optional<int> threads, const char* omp_num_threads,
                     const char* omp_thread_limit, long processors);

// Room for one run: its 8 MiB file and copy, and each thread's, with a
// margin for the results file and the file system's own blocks.
std::uint64_t room_needed(int threads);

}  // namespace compare
