// Standard-error lines of a run that refused to start or did not complete
// its work.
#include "report/problems.hpp"

#include <cstdio>
#include <cstring>

#include "state/state.hpp"

namespace {
constexpr const char* program = "ulvane-yelb: ";

// Names of the tests as the report heads them.
constexpr const char* test_names[test_count] = {
    "Power of Handling Files -- Lower (streams)",
    "Power of Handling Files -- Higher (descriptors)",
    "Low writing speed",
    "Low reading speed",
    "High reading speed",
    "High writing speed",
};

const char* outcome_text(test_outcome outcome, test_id test) {
  switch (outcome) {
    case outcome_measured:
      return "measured";
    case outcome_not_run:
      return "no thread ran it (the runtime started a smaller team than the report names)";
    case outcome_not_opened:
      return test == test_stream_files || test == test_descriptor_files
                 ? "a file could not be created or opened"
                 : "its file could not be created or opened";
    case outcome_write_failed:
      return "a write failed or came up short (is the disk full?)";
    case outcome_read_failed:
      return "a read failed or came up short (the file is not 8388608 bytes long)";
    case outcome_wrong_size:
      return "the file to read was not 8388608 bytes long";
    case outcome_no_data:
      return "there was nothing to write, since the read before it failed";
    case outcome_no_memory:
      return "the memory to read the file into (8388608 bytes) could not be allocated";
  }
  return "unknown";
}

// "thread 3" or "threads 0-2" for the run of threads first..last.
std::string thread_span(std::int32_t first, std::int32_t last) {
  return first == last ? "thread " + std::to_string(first)
                       : "threads " + std::to_string(first) + "-" + std::to_string(last);
}

void print_unmeasured(std::ostream& err, test_id test, const std::string& scope,
                      test_outcome outcome) {
  err << program << test_names[test] << ", " << scope
      << ": the figures do not measure the disk: " << outcome_text(outcome, test) << std::endl;
}
}  // namespace

std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; p++) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += *p;
    }
  }
  return out;
}

void print_name_in_the_way(std::ostream& err, const char* name, const char* what) {
  err << program << "will not run here: \"" << escaped(name) << "\" is " << what
      << ", where the run writes a regular file of its own. Nothing was changed; move it away "
         "and start again."
      << std::endl;
}

void print_no_standard_descriptors(std::ostream& err) {
  err << program
      << "will not run: standard input, output or error is closed and /dev/null cannot be "
         "opened in its place. Nothing was changed."
      << std::endl;
}

void print_directory_busy(std::ostream& err, const char* dir) {
  err << program << "another run is using this directory ("
      << (dir != nullptr ? escaped(dir) : std::string("the working directory"))
      << "). Nothing was changed; start again when it has finished." << std::endl;
}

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
      const test_outcome outcome = thread_outcomes[test][first];
      std::int32_t last = first;
      while (last + 1 < thread_count && last + 1 < slot_count &&
             thread_outcomes[test][last + 1] == outcome)
        last++;
      if (outcome != outcome_measured) {
        print_unmeasured(err, test, thread_span(first, last), outcome);
        any = true;
      }
      first = last + 1;
    }
  }
  return any;
}

void print_results_not_saved(std::ostream& err, const char* dir, const char* name, int error) {
  err << program << "the results could not be saved in \"";
  if (dir != nullptr) err << escaped(dir) << "/";
  err << escaped(name) << "\": " << std::strerror(error) << std::endl;
}
