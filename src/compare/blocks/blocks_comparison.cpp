// The steps in order: refusals, the output folder and environments, a
// fresh work subdirectory in every directory, the twelve figures (the six
// tests in one thread, then in the team), the files and the summary, and
// the work subdirectories removed whatever happened.
#include "compare/blocks/blocks_comparison.hpp"

#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "compare/benchmark_path.hpp"
#include "compare/blocks/block_progress.hpp"
#include "compare/blocks/block_runner.hpp"
#include "compare/blocks/blocks_output.hpp"
#include "compare/blocks/figure_rounds.hpp"
#include "compare/environment_probe.hpp"
#include "compare/file_moves.hpp"
#include "compare/leftovers.hpp"
#include "compare/messages.hpp"
#include "compare/out_claim.hpp"
#include "compare/plan.hpp"
#include "compare/preflight.hpp"
#include "compare/signals.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/groups.hpp"
#include "results/writing/environment_json.hpp"

namespace compare::blocks {

namespace {

constexpr const char* program = program_name;
constexpr int scopes = 2;

// The six tests in the order the benchmark runs them.
constexpr test_id test_order[] = {test_stream_files,  test_descriptor_files, test_bytewise_write,
                                  test_bytewise_read, test_bulk_read,        test_bulk_write};

// One measured directory through the whole run. prepare_output fills target and folder,
// make_work_directories fills work and fd. An empty work or an fd of -1 means that there is
// nothing to remove or close, which is what lets the clean-up run after a half-done start.
struct Directory {
  Target target;
  std::string folder;  // OUT/<label>
  std::string work;    // <dir>/.ulvane-yelb-compare-<pid>
  int fd = -1;
};

// Creates every work subdirectory and opens it without following a link.
std::string make_work_directories(std::vector<Directory>& directories) {
  // The process id makes one name for the run, the same in every directory.
  const std::string name = work_directory_name(::getpid(), 0);
  for (Directory& d : directories) {
    std::string work = d.target.path + "/" + name;
    // mkdir fails on a name that already exists, so the run works only in a subdirectory it made
    // itself, open to its owner alone.
    if (::mkdir(work.c_str(), 0700) != 0) {
      return results::concat(
          {"cannot create ", results::printable(work), ": ", std::strerror(errno)});
    }
    // Set after mkdir succeeded and before the open: a directory that cannot be opened is still
    // removed, while one that was there before is never touched.
    d.work = work;
    d.fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (d.fd < 0) {
      return results::concat(
          {"cannot open ", results::printable(work), ": ", std::strerror(errno)});
    }
  }
  return "";
}

// Back to where the program started, then every work subdirectory gone;
// what cannot be removed is added to leftovers.
void remove_work_directories(std::vector<Directory>& directories, int home,
                             std::vector<std::string>& leftovers, std::ostream& err) {
  // Leaves any work subdirectory the process may be standing in before the trees are removed.
  if (home >= 0 && ::fchdir(home) != 0) {
    if (::chdir("/") != 0) {
      // Nothing else to stand in; the removal below uses absolute paths.
    }
  }
  for (Directory& d : directories) {
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
    if (d.work.empty()) continue;
    // A failed removal is told and remembered, and the loop goes on, so that one stubborn
    // directory does not keep the others from being cleaned.
    if (std::string problem = remove_tree(d.work); !problem.empty()) {
      err << program << ": cannot remove " << results::printable(d.work) << ": " << problem << '\n';
      leftovers.push_back(d.work);
    }
  }
}

bool record_environments(const std::vector<Directory>& directories,
                         const std::vector<results::Environment>& environments, OutClaim& claim,
                         std::ostream& err) {
  // The call stands to the left of the &&, so every environment is written even after one failed;
  // ok only remembers the failure.
  bool ok = true;
  for (std::size_t i = 0; i < directories.size(); i++)
    ok = write_environment(claim, directories[i].folder, environments[i], err) && ok;
  return ok;
}

void tell_leftovers(std::ostream& err, const std::vector<std::string>& leftovers) {
  err << program << ": left in the measured directories (remove by hand once looked at):\n";
  for (const std::string& path : leftovers) err << "  " << results::printable(path) << '\n';
}

// Handed to FigureBlocks as its check for an ending signal. The signals are blocked during the
// run, so the pending ones are taken first and interruption() is asked after that.
bool interrupted_now() {
  take_pending_signals();
  return interruption() != 0;
}

// The output folder claimed, and in it a folder per directory with its
// environment: empty when made, else the refusal (the claim undone).
std::string prepare_output(const Options& options, const Preflight& preflight, int threads,
                           OutClaim& claim, std::vector<Directory>& directories,
                           std::vector<results::Environment>& environments, std::ostream& err) {
  if (std::string problem = claim.claim(preflight.out, preflight.out_is_default, preflight.targets);
      !problem.empty()) {
    return problem;
  }
  const std::string found_self = own_path();
  // When the program's own path cannot be found, its plain name is recorded instead.
  const std::string self = found_self.empty() ? program : found_self;
  for (const Target& target : preflight.targets) {
    if (std::string problem = claim.make_folder(target.label); !problem.empty()) {
      claim.undo();
      return problem;
    }
    // No work subdirectory yet: those are made only once every output folder and environment is in
    // place.
    Directory d{target, claim.path() + "/" + target.label, "", -1};
    results::Environment environment =
        probe_environment(target.path, target.device, target.free_bytes);
    environment.threads = static_cast<std::uint64_t>(threads);
    environment.benchmark = self;
    environment.banner = results::concat({program, " ", options.version});
    environment.command_line = options.command_line;
    // Both lists grow together, so index i is the same directory in each; record_environments
    // pairs them by that index.
    environments.push_back(std::move(environment));
    directories.push_back(std::move(d));
  }
  if (!record_environments(directories, environments, claim, err)) {
    claim.undo();
    return "cannot record the environments";
  }
  return "";
}

}  // namespace

int run_blocks_comparison(const Options& options, std::ostream& out, std::ostream& err,
                          bool err_is_terminal) {
  // Everything that can be refused is refused before anything is measured.
  const int threads =
      expected_threads(options.threads, std::getenv("OMP_NUM_THREADS"),
                       std::getenv("OMP_THREAD_LIMIT"), ::sysconf(_SC_NPROCESSORS_ONLN));
  Preflight preflight =
      check_before_running(options.directories, options.out, room_needed(threads), options.svg);
  if (!preflight.problem.empty()) return refused(err, preflight.problem);
  tell_team_size(err, options.threads, threads);
  // Blocked from here, so that an ending signal is taken between blocks,
  // never inside one.
  install_signal_handlers();
  // Claimed only with the signals already held back, so that an ending signal cannot stop the
  // process between making a folder and undoing it.
  OutClaim claim;
  std::vector<Directory> directories;
  std::vector<results::Environment> environments;
  if (std::string problem =
          prepare_output(options, preflight, threads, claim, directories, environments, err);
      !problem.empty()) {
    return refused(err, problem);
  }
  // Looked for before this run makes its own work subdirectories, so that those are not among the
  // ones found.
  name_stale_leftovers(preflight.targets, err);

  std::vector<std::string> leftovers;
  // A descriptor rather than a path, so that the way back holds even if the starting directory is
  // renamed meanwhile.
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (std::string problem = make_work_directories(directories); !problem.empty()) {
    // Nothing measured yet: a refusal, with the output folder undone.
    remove_work_directories(directories, home, leftovers, err);
    if (home >= 0) ::close(home);
    claim.undo();
    // With something left behind this is no longer a plain refusal: the problem and the paths are
    // both told, and the status is that of a failed run.
    if (!leftovers.empty()) {
      err << program << ": " << problem << '\n';
      tell_leftovers(err, leftovers);
      return exit_run_failed;
    }
    return refused(err, problem);
  }

  std::vector<Place> places;
  std::vector<std::string> labels;
  for (const Directory& d : directories) {
    // The descriptors are closed by remove_work_directories, so no block may run after that call.
    places.push_back({d.target.label, d.work, d.fd});
    labels.push_back(d.target.label);
  }
  results::blocks::Settings settings;
  settings.alpha = options.alpha;
  settings.margin_percent = options.margin;
  settings.precision_percent = options.precision;

  // Two scopes of six tests make 12 figures.
  const int figures = scopes * static_cast<int>(std::size(test_order));
  BlockProgress progress(err, err_is_terminal, figures, options.time_seconds);
  std::vector<results::blocks::Block> table;
  // One table and one list of records for all figures. Both outlive the loop, so the rounds done
  // before a failure or a signal still reach write_outputs.
  std::vector<FigureRecord> records;
  std::string failure;
  bool interrupted = false;
  const auto begin = std::chrono::steady_clock::now();
  int figure = 0;
  // The breaks below leave only the inner loop; this condition is what keeps the team scope from
  // starting after a failure or an interruption.
  for (int scope = 0; scope < scopes && failure.empty() && !interrupted; scope++) {
    if (scope == 1) {
      // The team: every region with exactly the threads asked for.
      omp_set_dynamic(0);
      // A region met inside another one gets a single thread, so the team is not multiplied.
      omp_set_max_active_levels(1);
    }
    for (test_id test : test_order) {
      figure++;
      // Made anew for each figure and gone at the end of its turn, so none is left when the work
      // subdirectories are removed. The single scope passes 0 in place of a thread count.
      FigureBlocks blocks(places, test, scope == 0 ? 0 : threads, options.block_seconds,
                          interrupted_now);
      // A figure that fails here has no record yet, so only the failure text tells of it.
      if (std::string problem = blocks.prepare(); !problem.empty()) {
        failure = problem;
        break;
      }
      const double spent =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      // The last argument counts the figures still to run, this one included: 12 for the first, 1
      // for the last. The time spent is read after prepare(), so preparation counts against the
      // budget too.
      const double share = next_share(options.time_seconds, spent, figures - figure + 1);
      FigureRecord record = run_figure(
          [&](int number) { return blocks.round(number); }, result_test(test),
          scope == 0 ? results::Scope::single : results::Scope::overall, labels, settings, share,
          table, [&](const FigureRecord& r) { progress.round(figure, r); });
      // Kept before the outcome is looked at, so that a figure cut short is still among the
      // records. A failure is looked at before an interruption and wins when a record has both.
      records.push_back(record);
      if (!record.failure.empty()) {
        failure = record.failure;
        break;
      }
      if (record.interrupted) {
        interrupted = true;
        break;
      }
      progress.settled(figure, record);
    }
  }
  // The progress line has to go before any message below is printed, or the two would share a
  // line.
  progress.clear();
  remove_work_directories(directories, home, leftovers, err);
  if (home >= 0) ::close(home);

  // From here on the status can only change to exit_run_failed, never back.
  int status = exit_all_ran;
  if (!failure.empty()) {
    err << program << ": a call failed in a block: " << failure
        << "; that figure and the ones after it were not measured\n";
    status = exit_run_failed;
  }
  // A signal may have come after the last check between blocks, or during the clean-up. It is
  // taken here so that the message and the outputs agree on it.
  take_pending_signals();
  const int signal = interruption();
  if (interrupted || signal != 0) {
    err << program << ": interrupted by " << signal_name(signal)
        << ": the rounds done so far are summarised\n";
  }
  if (!leftovers.empty()) {
    tell_leftovers(err, leftovers);
    status = exit_run_failed;
  }
  // Filled and written after a failure or an interruption as well, with whatever rounds the table
  // holds.
  Outputs outputs;
  outputs.out = claim.path();
  outputs.labels = labels;
  for (const Directory& d : directories) outputs.folders.push_back(d.folder);
  for (const results::Environment& environment : environments)
    outputs.environments.emplace_back(environment);
  outputs.settings = settings;
  outputs.threads = threads;
  outputs.time_seconds = options.time_seconds;
  outputs.block_seconds = options.block_seconds;
  outputs.svg = options.svg;
  outputs.table = std::move(table);
  outputs.records = std::move(records);
  outputs.signal = signal;
  if (!write_outputs(outputs, out, err)) status = exit_run_failed;
  // Flushed before the stream is tested, since a full disk or a closed pipe may show only when the
  // buffered text is written out.
  out.flush();
  const bool written = static_cast<bool>(out);
  claim.release();
  // Asked once more for a signal that came while the files were written. It outranks every other
  // status: SIGINT, number 2, gives 130. A reader that closed the pipe early (SIGPIPE, 13) gives
  // 141 without the message about standard output.
  take_pending_signals();
  const int ending = interruption();
  if (!written && ending != SIGPIPE) err << program << ": cannot write to standard output\n";
  if (ending != 0) return 128 + ending;
  return written ? status : exit_run_failed;
}

}  // namespace compare::blocks
