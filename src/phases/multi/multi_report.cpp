// Report blocks of the parallel regions and the totals that follow them.
#include <omp.h>

#include "phases/multi/multi.hpp"
#include "report/rates.hpp"
#include "state/state.hpp"

// Writes the text blocks of the multi-thread tests to the console and the results file, and adds
// up the per-thread slots behind the totals. The functions keep no state: streams, figures and
// titles arrive as arguments, and rates are converted to millions or megabytes only while
// printing. Nothing here locks, so threads that print at the same time must be serialised by their
// caller.
void add_thread_slots(double& total, const double* slots) {
  for (int i = 0; i < omp_get_max_threads() && i < slot_count; i++) total += slots[i];
}

// The two titles are separate so that the console and the file can word the same test differently;
// the blocks are otherwise the same.
void print_multi_header(std::ostream& console, std::ostream& file, const char* console_title,
                        const char* file_title) {
  console << "Multi-Thread Enabled:" << std::endl;
  file << "Multi-Thread Enabled:" << std::endl;
  console << console_title << std::endl;
  console << std::endl;
  file << file_title << std::endl;
  file << std::endl;
}

void print_thread_file_handling(std::ostream& console, std::ostream& file, std::int32_t n,
                                double spent, double rate) {
  // Both lines go to the console before either goes to the file. Since each block spans several
  // insertions, the parallel regions call this inside a critical section to keep a thread's lines
  // together.
  for (std::ostream* sink : {&console, &file}) {
    *sink << "Thread:" << n << " "
          << "The system spent: " << spent << " Secs." << std::endl;
    *sink << "Thread:" << n << " "
          << "The system could process " << rate << " Files/sec." << std::endl;
  }
}

void print_file_handling_totals(std::ostream& console, std::ostream& file, double total,
                                double single_rate) {
  for (std::ostream* sink : {&console, &file}) {
    *sink << std::endl;
    *sink << std::endl;
    *sink << "Overall, The system could process: " << total << " Files/sec." << std::endl;
  }
  // The ratio of the threads' summed rate to the single-thread rate: 3000 files a second against
  // 1000 prints 3 times.
  console << "Multi-Thread Improvements: " << total / single_rate << " times." << std::endl;
  file << "Multi-Thread Improvements: " << total / single_rate << " times." << std::endl;
  console << std::endl;
  file << std::endl;
}

// The suffix follows the number with nothing between them, so it has to bring its own space and
// unit.
void print_thread_transfer(std::ostream& console, std::ostream& file, std::int32_t n, double spent,
                           double rate, const char* spent_suffix) {
  // The console says "Access/sec." where the file says "Accesses/sec.".
  console << "Thread:" << n << " "
          << "The system spent: " << spent << spent_suffix << std::endl;
  console << "Thread:" << n << " "
          << "It was: " << millions(rate) << " Millions Access/sec." << std::endl;
  // This line carries no thread number, so it can be told apart only by the line above it; another
  // thread printing in between would make it ambiguous. Both lines use the same rate because an
  // access is one byte.
  console << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
  file << "Thread:" << n << " "
       << "The system spent: " << spent << spent_suffix << std::endl;
  file << "Thread:" << n << " "
       << "It was: " << millions(rate) << " Millions Accesses/sec." << std::endl;
  file << "Conventionally, it was: " << megabytes(rate) << " MB/sec." << std::endl;
}

namespace {
// Overall rate and conventional speed of one direction on each sink, each
// copy after leading_blanks empty lines, then the improvement on each sink.
void print_direction_total(std::ostream& console, std::ostream& file, int leading_blanks,
                           double total, double single_rate, const char* direction,
                           const char* speed_name) {
  // Each sink gets its whole copy, blank lines included, before the next sink starts; the
  // improvement lines follow once both copies are out.
  for (std::ostream* sink : {&console, &file}) {
    for (int i = 0; i < leading_blanks; i++) *sink << std::endl;
    *sink << "Overall, It was: " << millions(total) << " Millions Accesses/sec.to " << direction
          << std::endl;
    *sink << "Conventionally, total " << speed_name << " speed was: " << megabytes(total)
          << " MB/sec." << std::endl;
  }
  console << "Multi-Thread Improvements: " << total / single_rate << " times." << std::endl;
  file << "Multi-Thread Improvements: " << total / single_rate << " times." << std::endl;
}

// Writing is reported before reading whichever ran first; in the bulk half the read runs before
// the write.
void print_transfer_totals(std::ostream& console, std::ostream& file, int leading_blanks,
                           double write_total, double write_single, double read_total,
                           double read_single) {
  print_direction_total(console, file, leading_blanks, write_total, write_single, "Write",
                        "writing");
  // No blank lines here, so the read total follows directly on the write's improvement line and
  // the two form one block.
  print_direction_total(console, file, 0, read_total, read_single, "Read", "reading");
  console << std::endl;
  file << std::endl;
}
}  // namespace

// Two blank lines set this block off from the thread reports, where the bulk totals use one.
void print_bytewise_totals(std::ostream& console, std::ostream& file, double write_total,
                           double write_single, double read_total, double read_single) {
  print_transfer_totals(console, file, 2, write_total, write_single, read_total, read_single);
}

void print_bulk_totals(std::ostream& console, std::ostream& file, double write_total,
                       double write_single, double read_total, double read_single) {
  print_transfer_totals(console, file, 1, write_total, write_single, read_total, read_single);
}
