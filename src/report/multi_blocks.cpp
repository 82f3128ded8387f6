// Report blocks of the parallel regions and the totals that follow them.
#include "report/multi_blocks.hpp"

#include "report/rates.hpp"
#include "report/results_file.hpp"

namespace {
struct Header {
  const char* console;
  const char* file;
};

constexpr Header headers[] = {
    {"Power of Handling Files -- Lower", "Power of Handling Files -- Lower."},
    {"Power of Handling Files -- Higher", "Power of Handling Files -- Higher."},
    {"Low writing and reading speeds:", "Low writing and reading speeds:"},
    {"High writing and reading speeds:", "High writing and reading speeds:"},
};

constexpr const char* spent_suffixes[] = {" Secs. to Write.", " Secs. to Read."};

// The overall rate of one direction and its conventional speed.
void print_overall(std::ostream& sink, double total, const char* direction,
                   const char* speed_name) {
  sink << "Overall, It was: " << millions(total) << " Millions Accesses/sec.to " << direction
       << std::endl;
  sink << "Conventionally, total " << speed_name << " speed was: " << megabytes(total) << " MB/sec."
       << std::endl;
}

void print_improvement(std::ostream& console, std::ostream& file, double ratio) {
  console << "Multi-Thread Improvements: " << ratio << " times." << std::endl;
  file << "Multi-Thread Improvements: " << ratio << " times." << std::endl;
  note_results_file_state(file);
}
}  // namespace

void print_multi_header(std::ostream& console, std::ostream& file, report_section section) {
  console << "Multi-Thread Enabled:" << std::endl;
  file << "Multi-Thread Enabled:" << std::endl;
  console << headers[section].console << std::endl;
  console << std::endl;
  file << headers[section].file << std::endl;
  file << std::endl;
  note_results_file_state(file);
}

void print_thread_file_handling(std::ostream& console, std::ostream& file, std::int32_t n,
                                double spent, double rate) {
  for (std::ostream* sink : {&console, &file}) {
    *sink << "Thread:" << n << " "
          << "The system spent: " << spent << " Secs." << std::endl;
    *sink << "Thread:" << n << " "
          << "The system could process " << rate << " Files/sec." << std::endl;
  }
  note_results_file_state(file);
}

void print_file_handling_totals(std::ostream& console, std::ostream& file, double total,
                                double single_rate) {
  for (std::ostream* sink : {&console, &file}) {
    *sink << std::endl;
    *sink << std::endl;
    *sink << "Overall, The system could process: " << total << " Files/sec." << std::endl;
  }
  print_improvement(console, file, total / single_rate);
  console << std::endl;
  file << std::endl;
  note_results_file_state(file);
}

void print_thread_transfer(std::ostream& console, std::ostream& file, std::int32_t n, double spent,
                           double rate, transfer_direction direction) {
  const char* spent_suffix = spent_suffixes[direction];
  console << "Thread:" << n << " "
          << "The system spent: " << spent << spent_suffix << std::endl;
  console << "Thread:" << n << " "
          << "It was: " << millions(rate) << " Millions Access/sec." << std::endl;
  console << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
  file << "Thread:" << n << " "
       << "The system spent: " << spent << spent_suffix << std::endl;
  file << "Thread:" << n << " "
       << "It was: " << millions(rate) << " Millions Accesses/sec." << std::endl;
  file << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
  note_results_file_state(file);
}

void print_write_total(std::ostream& console, std::ostream& file, int leading_blanks, double total,
                       double single_rate) {
  for (std::ostream* sink : {&console, &file}) {
    for (int i = 0; i < leading_blanks; i++) *sink << std::endl;
    print_overall(*sink, total, "Write", "writing");
  }
  print_improvement(console, file, total / single_rate);
  note_results_file_state(file);
}

void print_read_total(std::ostream& console, std::ostream& file, double total, double single_rate) {
  print_overall(console, total, "Read", "reading");
  print_overall(file, total, "Read", "reading");
  print_improvement(console, file, total / single_rate);
  console << std::endl;
  file << std::endl;
  note_results_file_state(file);
}
