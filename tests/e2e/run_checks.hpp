// Checks shared by the end-to-end tests: a whole run's transcript, results
// file and name, and the scratch files a run leaves.
#pragma once

#include <ctime>

#include "harness.hpp"
#include "report_model.hpp"

namespace e2e {

// Time zone every test run uses, and the abbreviation it gives.
inline constexpr const char* test_zone = "JST-9";
inline constexpr const char* test_zone_name = "JST";
inline constexpr long test_zone_offset = 9 * 3600;

// The start of every scratch file's name; the call shim refuses the names
// that start with it.
inline constexpr const char* scratch_prefix = "data-x86-64-Linux";

// Options for a run with the test time zone and the given thread count.
RunOptions options_for(int threads);

// The same, with every scratch-file open and removal failing through the
// preloaded shim, so that any thread count finishes in seconds while the
// results file is still written.
RunOptions failing_scratch_files(int threads);

// Exit statuses of a run that reached its end.
inline constexpr int status_measured = 0;      // every test measured the disk, results saved
inline constexpr int status_unmeasured = 1;    // some test's figures do not measure the disk
inline constexpr int status_not_saved = 2;     // the results file could not be saved
inline constexpr int status_refused = 4;       // refused to start, nothing changed
inline constexpr int status_console_lost = 8;  // the console report could not be written

// The exit status, the whole console transcript (with the saved-results
// line only when status says the file was saved), nothing on standard error
// for a clean status; and, when the run could write it, the whole results
// file under a name made from a time during the run. run_dir is the
// directory the program ran in (for the printed path), empty when it could
// not be determined; result.dir holds what it left.
void expect_complete_run(const RunResult& result, const fs::path& run_dir, const Expectations& e,
                         bool results_file_expected, int status = status_measured);

// Every fragment appears on some line of standard error, and every line of
// it starts with the program's name.
void expect_errors(const RunResult& result, const std::vector<std::string>& fragments);

// The file holds 8388608 bytes of 0x0B.
void expect_filled_scratch_file(const fs::path& file);

// Names of the scratch files a complete run with this many threads leaves.
std::vector<std::string> expected_scratch_files(int threads);

}  // namespace e2e
