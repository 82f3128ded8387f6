// Usage errors of the two programs that parse options (ulvane-yelb-compare,
// ulvane-yelb-results), run in a fresh directory: status 2, nothing on
// standard output, nothing created, and standard error's first line naming
// the program, what is wrong, the nearest option or value where one is
// close, and --help.
#include <gtest/gtest.h>

#include <filesystem>

#include "../common/files.hpp"
#include "run_compare.hpp"

namespace {

namespace fs = std::filesystem;

// One command line and the complaint expected of it. The directories and files named in the
// arguments don't exist in the fresh directory, so each complaint has to come before the program
// stumbles over a missing path.
struct UsageCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* what;
  const char* binary;
  std::vector<std::string> args;
  std::string first_line;  // of standard error, without its line feed
};

// GoogleTest finds this through the type's namespace and uses it to show the parameter. Without it
// a case would be printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.what; }

// Both macros must be defined as string literals when this is compiled.
constexpr const char* compare_tool = ULVANE_YELB_COMPARE;
constexpr const char* results_tool = RESULTS_TOOL;

// Rows cover near misses of several kinds: a prefix (--corr), swapped letters, a single dash, a
// value attached with =. A tie names every candidate: --jsg is two single-letter edits from each
// of --csv, --json and --svg. Where nothing is close, as with --frobnicate, no suggestion may
// appear. The first lines are compared whole, so rewording a message means changing its row.
const UsageCase usage_cases[] = {
    {"compare_prefix_of_an_option",
     compare_tool,
     {"--thread", "1"},
     "ulvane-yelb-compare: unknown option --thread, did you mean --threads? (see --help)"},
    {"compare_swapped_letters",
     compare_tool,
     {"--thraeds", "1", "a", "b"},
     "ulvane-yelb-compare: unknown option --thraeds, did you mean --threads? (see --help)"},
    {"compare_one_dash",
     compare_tool,
     {"-latency", "a"},
     "ulvane-yelb-compare: unknown option -latency, did you mean --latency? (see --help)"},
    {"compare_with_a_value",
     compare_tool,
     {"--marign=3", "a", "b"},
     "ulvane-yelb-compare: unknown option --marign, did you mean --margin? (see --help)"},
    {"compare_nothing_close",
     compare_tool,
     {"--frobnicate", "a", "b"},
     "ulvane-yelb-compare: unknown option --frobnicate (see --help)"},
    {"compare_no_arguments",
     compare_tool,
     {},
     "ulvane-yelb-compare: no directories given (see --help)"},
    {"compare_value_missing",
     compare_tool,
     {"a", "b", "--threads"},
     "ulvane-yelb-compare: --threads needs a value (T) (see --help)"},
    {"compare_value_mistyped",
     compare_tool,
     {"--method", "run", "a", "b"},
     "ulvane-yelb-compare: --method: run is not one of blocks, runs, did you mean runs? (see "
     "--help)"},
    {"compare_value_unknown",
     compare_tool,
     {"--order", "random", "a", "b"},
     "ulvane-yelb-compare: --order: random is not one of interleaved, sequential (see --help)"},
    {"compare_one_directory",
     compare_tool,
     {"a"},
     "ulvane-yelb-compare: two directories or more are needed (one alone only with --latency) "
     "(see --help)"},
    {"compare_method_and_option",
     compare_tool,
     {"--method", "blocks", "--runs", "3", "a", "b"},
     "ulvane-yelb-compare: --runs belongs to --method runs, not to --method blocks (see --help)"},
    {"compare_time",
     compare_tool,
     {"--time", "5", "a", "b"},
     "ulvane-yelb-compare: --time 5: give an integer followed by s, m or h, such as 90s or 5m "
     "(see --help)"},
    {"results_swapped_letters",
     results_tool,
     {"--cvs", "x"},
     "ulvane-yelb-results: unknown option --cvs, did you mean --csv? (see --help)"},
    {"results_prefix_of_an_option",
     results_tool,
     {"--corr", "none", "x"},
     "ulvane-yelb-results: unknown option --corr, did you mean --correction? (see --help)"},
    {"results_as_near_as_each_other",
     results_tool,
     {"--jsg", "x"},
     "ulvane-yelb-results: unknown option --jsg, did you mean --csv, --json or --svg? (see "
     "--help)"},
    {"results_short_unknown",
     results_tool,
     {"-x", "x"},
     "ulvane-yelb-results: unknown option -x (see --help)"},
    {"results_no_files",
     results_tool,
     {},
     "ulvane-yelb-results: no results files given (see --help)"},
    {"results_excluded",
     results_tool,
     {"--csv", "--json", "x"},
     "ulvane-yelb-results: --csv and --json cannot be given together (see --help)"},
    {"results_value_missing",
     results_tool,
     {"x", "--alpha"},
     "ulvane-yelb-results: --alpha needs a value (LEVEL) (see --help)"},
    {"results_value_mistyped",
     results_tool,
     {"--correction", "hom", "x"},
     "ulvane-yelb-results: --correction: hom is not one of holm, none, did you mean holm? (see "
     "--help)"},
    {"results_value_not_a_number",
     results_tool,
     {"--alpha", "nan", "x"},
     "ulvane-yelb-results: --alpha: Value nan is not a finite number (see --help)"},
};

// Holds no state of its own; it only ties the tests below to their parameter type.
class UsageErrors : public testing::TestWithParam<UsageCase> {};

// Runs once for each row, each time in a new temporary directory, so no row can see what another
// left behind.
TEST_P(UsageErrors, NameTheProgramTheProblemTheNearestAndHelp) {
  const UsageCase& c = GetParam();
  test_support::TempDir dir;
  // No extra environment and nothing done while it runs. The binary has to be passed, since the
  // default is the compare tool for every row.
  const compare_test::Outcome result =
      compare_test::run_compare(c.args, {}, dir.path(), {}, c.binary);
  // A program that did not exit by itself has status -1, so a crash fails here too.
  EXPECT_EQ(result.status, 2) << result.err;
  // Without a line feed find gives npos, and substr then takes the whole text, so an unfinished
  // line is still compared.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
  EXPECT_EQ(result.out, "");
  // This is also the program's working directory, so anything it created under a relative path
  // would show up here.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Names each test after its row, as in
// BothPrograms/UsageErrors.NameTheProgramTheProblemTheNearestAndHelp/compare_time, so one row can
// be picked with a filter. The default would be the row's index, which shifts when rows are
// inserted.
INSTANTIATE_TEST_SUITE_P(BothPrograms, UsageErrors, testing::ValuesIn(usage_cases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
