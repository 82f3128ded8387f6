// Run order, group size and room, all computed before anything runs.
#include "comparing/plan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/thread_count.hpp"
#include "comparing/count_option.hpp"
#include "results/model/concat.hpp"
#include "results/model/mann_whitney.hpp"
#include "results/model/multiple_testing.hpp"

namespace compare {

namespace {

constexpr std::uint64_t mebibyte = 1u << 20;

}  // namespace

// The match is exact, including case; any other word gives none and leaves the telling to the
// caller.
std::optional<Order> parse_order(std::string_view name) {
  if (name == "interleaved") return Order::interleaved;
  if (name == "sequential") return Order::sequential;
  return std::nullopt;
}

MethodChoice choose_method(std::string_view given, const std::vector<std::string>& options) {
  static constexpr std::array<std::string_view, 3> runs_only = {"--runs", "--order", "--benchmark"};
  static constexpr std::array<std::string_view, 5> blocks_only = {
      "--block-seconds", "--time", "--precision", "--margin", "--latency"};
  auto is_one_of = [](const std::string& option, const auto& list) {
    return std::find(list.begin(), list.end(), option) != list.end();
  };
  MethodChoice choice;
  // Any word other than "runs" leaves the method at blocks; an unknown word is not reported here.
  if (given == "runs") {
    choice.method = Method::runs;
  } else if (given.empty()) {
    for (const std::string& option : options) {
      if (is_one_of(option, runs_only)) choice.method = Method::runs;
    }
  }
  const bool runs = choice.method == Method::runs;
  for (const std::string& option : options) {
    // Checked against the final method, so the order of the options does not matter. Without
    // --method, "--time" and "--runs" together select runs, and "--time" is the one refused. Only
    // the first misfit is told.
    if (runs ? is_one_of(option, blocks_only) : is_one_of(option, runs_only)) {
      choice.problem = results::concat({option, " belongs to --method ", runs ? "blocks" : "runs",
                                        ", not to --method ", runs ? "runs" : "blocks",
                                        given.empty() ? " (chosen by the other options)" : ""});
      break;
    }
  }
  return choice;
}

TimeBudget read_time_budget(std::string_view text, double shortest) {
  TimeBudget budget;
  double unit = 0;
  // An empty text takes the default branch and keeps unit at 0, which is refused below like an
  // unknown letter.
  switch (text.empty() ? '\0' : text.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    default:
      break;
  }
  // Decimal digits only, as every count this program takes; a count too
  // large for 64 bits is too long whatever its unit.
  const std::string_view digits = text.substr(0, text.empty() ? 0 : text.size() - 1);
  const CountReading count = read_count(digits, 0, UINT64_MAX);
  // Tested apart from read_count, so that a count that is malformed and one that is merely too
  // large get different messages.
  const bool all_digits =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (unit == 0 || !all_digits) {
    budget.problem = "give an integer followed by s, m or h, such as 90s or 5m";
    return budget;
  }
  // "5m" gives 5 * 60 = 300. Digits without a value become infinity, which the first comparison
  // below refuses as too long.
  const double seconds = count.value ? static_cast<double>(*count.value) * unit : HUGE_VAL;
  const double floor = std::max(shortest, 1.0);
  if (seconds > longest_time_budget) {
    budget.problem = "longer than the longest budget taken, 1000000h";
  } else if (seconds == 0) {
    budget.problem = results::concat({"zero measures nothing: give at least ",
                                      std::to_string(std::lround(std::ceil(floor))), "s"});
  } else if (seconds < floor) {
    // Rounded up so that the budget suggested is itself accepted: with a floor of 2.5, "2s" is
    // refused and 3s is named.
    budget.problem = results::concat({"shorter than the shortest budget that works here, ",
                                      std::to_string(std::lround(std::ceil(floor))), "s"});
  } else {
    budget.seconds = seconds;
  }
  return budget;
}

std::vector<std::size_t> run_order(std::size_t directories, std::size_t runs, Order order) {
  std::vector<std::size_t> out;
  out.reserve(directories * runs);
  if (order == Order::sequential) {
    // Three directories with two runs each give 0 0 1 1 2 2.
    for (std::size_t d = 0; d < directories; d++) out.insert(out.end(), runs, d);
    return out;
  }
  for (std::size_t round = 0; round < runs; round++) {
    for (std::size_t i = 0; i < directories; i++) {
      // Odd rounds run backward: three directories and two rounds give 0 1 2 2 1 0, so each
      // directory's mean position is the same after an even number of rounds.
      out.push_back(round % 2 == 0 ? i : directories - 1 - i);
    }
  }
  return out;
}

bool is_headline(const results::FigureKey& key) {
  return (key.scope == results::Scope::single || key.scope == results::Scope::overall) &&
         (key.quantity == results::Quantity::files_per_second ||
          key.quantity == results::Quantity::bytes_per_second);
}

std::size_t headline_family(std::size_t directories) {
  // The first directory is the baseline and is not counted. The guard keeps 0 directories from
  // wrapping around in unsigned arithmetic.
  return 2 * results::all_tests.size() * (directories > 1 ? directories - 1 : 0);
}

std::size_t default_runs(std::size_t directories, double alpha) {
  // Holm's first step tests at alpha over the family size. For two directories that is 0.05 / 12,
  // about 0.0042: five runs each reach at best 2 / 252, about 0.0079, and six reach 2 / 924, about
  // 0.0022, so six are needed.
  double threshold =
      results::first_threshold(alpha, headline_family(directories), results::Correction::holm);
  return std::max<std::size_t>(2, results::runs_needed(threshold));
}

int expected_threads(std::optional<int> threads, const char* omp_num_threads,
                     const char* omp_thread_limit, long processors) {
  // The runs get OMP_NUM_THREADS set to the given count.
  const std::string asked = threads ? std::to_string(*threads) : std::string();
  return expected_thread_count(threads ? asked.c_str() : omp_num_threads, omp_thread_limit,
                               processors)
      .team;
}

std::uint64_t room_needed(int threads) {
  // With 4 threads the files take 16 + 64 = 80 MiB, and the margins of 8 and 4 MiB bring it to 92.
  // threads must not be negative, since the cast would turn it into a huge number.
  std::uint64_t files = 16 * mebibyte + static_cast<std::uint64_t>(threads) * 16 * mebibyte;
  return files + files / 10 + 4 * mebibyte;
}

}  // namespace compare
