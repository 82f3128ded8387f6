// The lines that open and close a run.
#include "report/banner.hpp"

#include "report/vocabulary.hpp"
#include "state/state.hpp"

namespace {
constexpr const char* title =
    "Pravel :: Korundel Benchmark Ulvane Yelb for Mac on x86 64bit system 2019.12.25.";
constexpr const char* copyright_line = "Copyright (C) 2026 The ulvane-yelb developers.";
constexpr const char* support_line = "Support: ulvane-yelb-support@example.org";
constexpr const char* limit_line =
    "The threads limitation of Yelb Edition is set to maximum 128 threads.";
}  // namespace

// The two counts serve different lines: thread_count is what gets printed, while uncapped_count
// only decides whether the limit line appears.
void print_banner(std::ostream& console, std::ostream& file, std::int32_t thread_count,
                  std::int64_t uncapped_count) {
  console << std::endl;
  console << title << std::endl;
  console << copyright_line << std::endl;
  console << support_line << std::endl;
  console << std::endl;
  console << std::endl;
  console << std::endl;
  console << "Thread(s): " << thread_count << std::endl;
  console << std::endl;

  file << title << std::endl;
  file << std::endl;
  file << "Thread(s): " << thread_count << std::endl;
  file << std::endl;

  // The count before the cap is tested, since a capped one could not show that more was asked for.
  // A request for 128 prints nothing extra, 129 adds the line on both sinks.
  if (uncapped_count > 128) {
    console << limit_line << std::endl;
    file << limit_line << std::endl;
  }
  // One look after the last line is enough, because a stream that failed on an earlier line stays
  // failed.
  results_file_error.note_state(file);
}

void print_exit_lines(std::ostream& console, const std::string& path, bool saved) {
  if (saved) console << saved_words << path << std::endl;
  console << std::endl;
  console << std::endl;
  console << "Press Enter to Exit." << std::endl;
}
