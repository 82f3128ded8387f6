// The usage texts of ulvane-yelb and ulvane-yelb-mpi and their version
// line, the project's version.
#include "report/usage.hpp"

#include <cerrno>
#include <cstring>

#include "common/exit_status.hpp"
#include "report/vocabulary.hpp"

namespace {

constexpr const char* benchmark_usage =
    "Usage: ulvane-yelb\n"
    "Measures the file system under the current directory: creating, opening and\n"
    "removing files through streams and descriptors, and byte-wise and bulk transfer\n"
    "of an 8 MiB file, first on one thread and then on every thread of an OpenMP team.\n"
    "It takes no other arguments (any given are ignored), prints the report and saves\n"
    "it in a results file there, leaving 16 MiB plus 16 MiB per thread of scratch files.\n"
    "Environment: OMP_NUM_THREADS (threads, at most 128), OMP_THREAD_LIMIT, TZ (the\n"
    "results file's time), ULVANE_YELB_STATUS=0 (no status line on standard error).\n"
    "See man ulvane-yelb.\n";

constexpr const char* mpi_usage =
    "Usage: mpirun [mpirun options] ulvane-yelb-mpi\n"
    "       srun [srun options] ulvane-yelb-mpi\n"
    "       mpirun [...] ulvane-yelb-mpi --compare [OPTIONS] DIR_A DIR_B [DIR...]\n"
    "Runs the tests of ulvane-yelb from every process of an MPI job, all in the current\n"
    "directory, which must be the same one for every process (a shared file system):\n"
    "process 0 alone, then all processes together, one thread each.\n"
    "Without --compare it takes no other arguments (any given are ignored); process 0\n"
    "prints the report and saves it in a results file there, leaving 16 MiB per\n"
    "process of scratch files.\n"
    "With --compare it compares the directories instead, every process a client:\n"
    "paired blocks, as ulvane-yelb-compare's, by process 0 alone and by all at once.\n"
    "ulvane-yelb-mpi --compare --help gives its options (under a launcher, or alone:\n"
    "MPI then starts a job of one process).\n"
    "Environment: TZ (the results file's time, process 0's), ULVANE_YELB_STATUS=0\n"
    "(no status line from process 0 on the terminal); the launcher's own.\n"
    "See man ulvane-yelb-mpi.\n";

}  // namespace

// The text picked by asked goes to out first, and a single flush at the end then decides the exit
// status for help and version alike.
int answer_info_request(info_request asked, usage_of program, std::ostream& out,
                        std::ostream& err) {
  // The same name opens the version line on out and the error line on err, so both agree for
  // either program.
  const char* name = program == usage_of::benchmark ? benchmark_program : mpi_program;
  switch (asked) {
    // Returns before the flush below, so a run that asked for nothing neither touches out nor
    // depends on its state.
    case info_request::none:
      return 0;
    case info_request::help:
      out << (program == usage_of::benchmark ? benchmark_usage : mpi_usage);
      break;
    case info_request::version:
      out << name << ' ' << ULVANE_YELB_VERSION << '\n';
      break;
  }
  // Cleared so that a number left by some earlier call is not reported as the reason the flush
  // failed.
  errno = 0;
  // The text may still sit in the stream's buffer, where nothing has failed yet. Without this
  // flush a full disk or closed pipe would show up only after 0 had been returned.
  out.flush();
  if (out) return 0;
  // A stream can fail without setting errno. EIO then stands in, so the message never pairs a
  // failure with the text for error 0.
  const int error = errno != 0 ? errno : EIO;
  err << name << ": standard output could not be written: " << std::strerror(error) << '\n';
  return exit_console_lost;
}
