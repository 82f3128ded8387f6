// Run order, group size and room, all computed before anything runs.
#include "compare/plan.hpp"

#include <algorithm>
#include <array>

#include "results/model/concat.hpp"
#include "results/model/mann_whitney.hpp"
#include "results/model/multiple_testing.hpp"
#include "results/reading/number.hpp"

namespace compare {

namespace {

// Turns option text and machine facts into the numbers a comparison is planned with. The functions
// keep no state between calls and touch no files. Text that cannot be read comes back as nullopt,
// and a clash of options as a message, so the caller decides how to refuse. default_runs takes its
// family size from headline_family, so the number of directories drives the group size.
constexpr int max_threads = 128;
constexpr std::uint64_t mebibyte = 1u << 20;

}  // namespace

std::optional<Order> parse_order(std::string_view name) {
  if (name == "interleaved") return Order::interleaved;
  if (name == "sequential") return Order::sequential;
  return std::nullopt;
}

// Options are compared whole, and the first misplaced one is reported. With no method given,
// "--runs" and "--margin" together pick runs, and "--margin" is then the problem. A given text
// other than "runs" leaves the method at its default.
MethodChoice choose_method(std::string_view given, const std::vector<std::string>& options) {
  static constexpr std::array<std::string_view, 3> runs_only = {"--runs", "--order", "--benchmark"};
  static constexpr std::array<std::string_view, 4> blocks_only = {"--block-seconds", "--time",
                                                                  "--precision", "--margin"};
  auto is_one_of = [](const std::string& option, const auto& list) {
    return std::find(list.begin(), list.end(), option) != list.end();
  };
  MethodChoice choice;
  if (given == "runs") {
    choice.method = Method::runs;
  } else if (given.empty()) {
    for (const std::string& option : options) {
      if (is_one_of(option, runs_only)) choice.method = Method::runs;
    }
  }
  const bool runs = choice.method == Method::runs;
  for (const std::string& option : options) {
    if (runs ? is_one_of(option, blocks_only) : is_one_of(option, runs_only)) {
      choice.problem = results::concat({option, " belongs to --method ", runs ? "blocks" : "runs",
                                        ", not to --method ", runs ? "runs" : "blocks",
                                        given.empty() ? " (chosen by the other options)" : ""});
      break;
    }
  }
  return choice;
}

std::optional<double> parse_duration(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  double unit = 0;
  switch (text.back()) {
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
      return std::nullopt;
  }
  std::optional<int> count = results::parse_count(text.substr(0, text.size() - 1));
  // "2m" gives 2 * 60 = 120 seconds, while a bare "90" has already failed on its missing unit. The
  // product is taken in double, so a large count of hours cannot overflow an int.
  if (!count || *count <= 0) return std::nullopt;
  return *count * unit;
}

std::vector<std::size_t> run_order(std::size_t directories, std::size_t runs, Order order) {
  std::vector<std::size_t> out;
  out.reserve(directories * runs);
  if (order == Order::sequential) {
    for (std::size_t d = 0; d < directories; d++) out.insert(out.end(), runs, d);
    return out;
  }
  for (std::size_t round = 0; round < runs; round++) {
    for (std::size_t i = 0; i < directories; i++) {
      // Odd rounds go backwards, so that a slow drift of the machine weighs evenly: 3 directories
      // and 2 runs give 0 1 2 2 1 0, where each directory's two positions add up to 5.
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
  // Counts each directory after the first as one comparison. The test for more than one also keeps
  // 0 - 1 from wrapping round to a huge unsigned number.
  return 2 * results::all_tests.size() * (directories > 1 ? directories - 1 : 0);
}

std::size_t default_runs(std::size_t directories, double alpha) {
  double threshold =
      results::first_threshold(alpha, headline_family(directories), results::Correction::holm);
  // Holm's first threshold shrinks as the family grows, so more directories can ask for more runs;
  // the result is held to at least two.
  return std::max<std::size_t>(2, results::runs_needed(threshold));
}

int expected_threads(std::optional<int> threads, const char* omp_num_threads, long processors) {
  // The minimum is taken as a long, before the cast, so a huge count cannot be cut short. An
  // unknown count, such as -1, becomes 1.
  int count = processors > 0 ? static_cast<int>(std::min<long>(processors, max_threads)) : 1;
  if (threads) {
    count = *threads;
  } else if (omp_num_threads != nullptr) {
    std::string_view text = omp_num_threads;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The variable may hold a list with one entry per nesting level; "4,2" gives 4, the outermost.
    // Zero or unreadable text keeps the processor count.
    text = text.substr(0, text.find_first_of(", \t"));
    if (std::optional<int> parsed = results::parse_count(text); parsed && *parsed > 0) {
      count = *parsed;
    }
  }
  return std::clamp(count, 1, max_threads);
}

std::uint64_t room_needed(int threads) {
  // For 4 threads: 16 + 64 = 80 MiB of files, then a tenth more and 4 MiB, 92 MiB in all.
  std::uint64_t files = 16 * mebibyte + static_cast<std::uint64_t>(threads) * 16 * mebibyte;
  return files + files / 10 + 4 * mebibyte;
}

}  // namespace compare
