// The comparison's steps in order; every refusal comes before the first
// run, and every run leaves its directory as it found it.
#include "compare/comparison.hpp"
#include "results/model/concat.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "compare/benchmark_path.hpp"
#include "compare/benchmark_run.hpp"
#include "compare/environment_probe.hpp"
#include "compare/file_moves.hpp"
#include "compare/preflight.hpp"
#include "compare/progress.hpp"
#include "compare/signals.hpp"
#include "compare/summary.hpp"
#include "results/model/printable.hpp"
#include "results/reading/groups.hpp"
#include "results/reading/load.hpp"
#include "results/writing/environment_json.hpp"
#include "results/writing/problems.hpp"
#include "results/writing/svg_writer.hpp"

// Compares directories by whole runs of the benchmark: it checks and creates what it needs, runs
// the benchmark in a planned order, and reads the kept results back for the summary and chart.
// Each run works in a directory of its own inside the measured one, and its single results file is
// moved to the group's folder before that directory is removed. The planned order holds indices
// into the groups. A failed run is told and the loop goes on, while a signal ends the loop; the
// summary is still written from whatever was kept.
extern char** environ;

namespace compare {

namespace {

constexpr const char* program = "ulvane-yelb-compare";
constexpr const char* results_prefix = "results_ulvane_yelb_mac";
constexpr std::size_t banner_limit = 512;
constexpr std::size_t stderr_lines = 10;

// This process's environment, with OMP_NUM_THREADS set when asked.
std::vector<std::string> child_environment(std::optional<int> threads) {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
    std::string_view text = *entry;
    // The inherited entry is dropped before the new one is appended, since with two entries it
    // would be up to the child which one counts. Without a requested count the inherited value
    // passes through.
    if (threads && text.starts_with("OMP_NUM_THREADS=")) continue;
    out.emplace_back(text);
  }
  if (threads) out.push_back(results::concat({"OMP_NUM_THREADS=", std::to_string(*threads)}));
  return out;
}

// The names of the results files directly in the directory.
std::vector<std::string> results_files(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  // A directory that cannot be opened gives an empty list, which the caller reports as a run
  // without a results file.
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(results_prefix))
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

// Whatever is not SIGINT reads as SIGTERM, so handling a further signal needs a name here too.
std::string signal_name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

// One measured directory, the folder that keeps its results, and the environment recorded there.
// The environment stays in memory because it is completed and written again after the first
// successful run.
struct Group {
  Target target;
  std::string folder;  // OUT/<label>
  results::Environment environment;
};

// Writes each group's environment.json; false after saying why.
bool record_environments(const std::vector<Group>& groups, std::ostream& err) {
  // The loop goes on after a failed write, so that each path that cannot be written is told.
  bool ok = true;
  for (const Group& group : groups) {
    std::ostringstream json;
    results::write_environment_json(json, group.environment);
    std::string path = group.folder + "/" + results::environment_file_name;
    std::string problem = write_regular_file(path, json.str());
    if (!problem.empty()) {
      err << program << ": " << results::printable(path) << ": " << problem << '\n';
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int run_comparison(const Options& options, std::ostream& out, std::ostream& err,
                   bool err_is_terminal) {
  // Everything that can fail is checked before anything runs.
  const std::size_t directories = options.directories.size();
  const std::size_t runs =
      options.runs != 0 ? options.runs : default_runs(directories, options.alpha);
  // Settled before the preflight, because the room it asks for depends on the thread count.
  int threads = expected_threads(options.threads, std::getenv("OMP_NUM_THREADS"),
                                 ::sysconf(_SC_NPROCESSORS_ONLN));
  Preflight preflight =
      check_before_running(options.directories, options.out, room_needed(threads));
  if (!preflight.problem.empty()) {
    err << program << ": " << preflight.problem << " (nothing was run)\n";
    return exit_refused;
  }
  FoundBenchmark benchmark =
      find_benchmark(options.benchmark, own_directory(), std::getenv("PATH"));
  if (benchmark.path.empty()) {
    err << program << ": " << benchmark.problem << " (nothing was run)\n";
    return exit_refused;
  }

  std::vector<Group> groups;
  std::vector<std::string> folders;
  // Reached only once the checks have passed and the benchmark is found, so neither of those
  // refusals gets as far as making the output folder here.
  if (std::string problem = make_directories(preflight.out); !problem.empty()) {
    err << program << ": " << results::printable(preflight.out) << ": " << problem
        << " (nothing was run)\n";
    return exit_refused;
  }
  for (const Target& target : preflight.targets) {
    Group group{target, preflight.out + "/" + target.label, {}};
    if (std::string problem = make_directories(group.folder); !problem.empty()) {
      err << program << ": " << results::printable(group.folder) << ": " << problem
          << " (nothing was run)\n";
      return exit_refused;
    }
    // Probed before the first run. The thread count is the expected one for now and gives way to
    // the benchmark's own figure if it reports one.
    group.environment = probe_environment(target.path, target.device, target.free_bytes);
    group.environment.threads = static_cast<std::uint64_t>(threads);
    group.environment.benchmark = benchmark.path;
    group.environment.command_line = options.command_line;
    // Copied before the group is moved on the next line; after the move its folder could be empty.
    folders.push_back(group.folder);
    groups.push_back(std::move(group));
  }
  // Failing to write here is still a refusal, since nothing has run yet.
  if (!record_environments(groups, err)) return exit_refused;

  // Comes after the last refusal and before the first run, so that the loop can notice a signal
  // and still remove the run's directory.
  install_signal_handlers();
  std::vector<std::size_t> order = run_order(directories, runs, options.order);
  std::vector<std::string> environment = child_environment(options.threads);
  Progress progress(err, err_is_terminal, order.size());
  if (err_is_terminal) set_ticking(true);
  bool any_failed = false, banner_known = false;
  int interrupted = 0;
  std::size_t completed = 0;
  const pid_t pid = ::getpid();
  for (std::size_t k = 0; k < order.size(); k++) {
    // Asked before the work directory is made, so a signal that arrived between two runs starts
    // nothing and leaves nothing to remove.
    take_pending_signals();
    if ((interrupted = interruption()) != 0) break;
    Group& group = groups[order[k]];
    const std::string label = results::printable(group.target.label);
    // The process ID and the run's number keep the names apart: run 3 of process 4321 uses
    // .ulvane-yelb-compare-4321-3. It lies inside the measured directory so that the benchmark
    // works on the storage being compared.
    std::string work = group.target.path + "/.ulvane-yelb-compare-" + std::to_string(pid) + "-" +
                       std::to_string(k + 1);
    progress.started(k + 1, group.target.label);
    // mkdir fails on a name that already exists, so an existing directory is neither reused nor
    // removed. The failure costs this run only.
    if (::mkdir(work.c_str(), 0700) != 0) {
      progress.clear();
      err << program << ": run " << k + 1 << " of " << order.size() << " (" << label
          << "): cannot create " << results::printable(work) << ": " << std::strerror(errno)
          << '\n';
      progress.finished(k + 1, group.target.label, false);
      any_failed = true;
      continue;
    }
    RunOutcome outcome = run_benchmark(benchmark.path, work, environment, [&] { progress.tick(); });
    std::string failure;
    std::string moved;
    // The order of these tests matters: an interruption comes first so that the stopped run is not
    // told as a failure, and the wait status is looked at only for a run that started.
    if (outcome.interrupted_by != 0) {
      interrupted = outcome.interrupted_by;
    } else if (!outcome.started) {
      failure = outcome.problem;
    } else if (outcome.wait_status != 0) {
      failure =
          results::concat({"the benchmark failed (", describe_status(outcome.wait_status), ")"});
    } else {
      std::vector<std::string> names = results_files(work);
      // Exactly one file is accepted, since with several there is no telling which one holds this
      // run's results.
      if (names.size() != 1) {
        failure = names.empty() ? "the benchmark left no results file"
                                : results::concat({"the benchmark left ",
                                                   std::to_string(names.size()), " results files"});
      } else {
        moved = group.folder + "/" + names.front();
        std::string problem = move_file(work + "/" + names.front(), moved);
        if (!problem.empty()) {
          failure = results::concat({"cannot move its results file into ",
                                     results::printable(group.folder), ": ", problem});
          moved.clear();
        }
      }
    }
    // Done for every outcome, interruption included, and so before the break below. The results
    // file must have been moved out by now. A failed removal is told but does not make the run
    // count as failed.
    std::string removal = remove_tree(work);
    progress.clear();
    if (!removal.empty()) {
      err << program << ": cannot remove " << results::printable(work) << ": " << removal << '\n';
    }
    if (interrupted) break;
    if (!failure.empty()) {
      any_failed = true;
      err << program << ": run " << k + 1 << " of " << order.size() << " (" << label
          << ") failed: " << failure << '\n';
      if (!outcome.stderr_tail.empty()) {
        err << "  its standard error ended with:\n"
            << tail_lines(outcome.stderr_tail, stderr_lines);
      }
      progress.finished(k + 1, group.target.label, false);
      continue;
    }
    completed++;
    progress.finished(k + 1, group.target.label, true);
    if (!banner_known) {
      // The banner and the thread count as the benchmark itself reported them.
      banner_known = true;
      std::string banner = first_line(moved, banner_limit);
      // Read from the file's new place, as the work directory is gone. A missing or zero thread
      // count leaves the expected one standing.
      std::optional<int> reported = results::load_results_file(moved).run.threads;
      for (Group& each : groups) {
        each.environment.banner = banner;
        if (reported && *reported > 0)
          each.environment.threads = static_cast<std::uint64_t>(*reported);
      }
      // Writes the files of all the groups again, also of those without a run so far. The result
      // is not used: a problem is told on err but leaves the exit status alone.
      record_environments(groups, err);
    }
  }
  set_ticking(false);
  progress.clear();
  if (interrupted) {
    err << program << ": interrupted by " << signal_name(interrupted) << ": " << completed << " of "
        << order.size() << " runs completed; the running one was stopped and its directory "
        << "removed\n";
  }

  // The figures are read back from the output folders rather than carried over from the loop, so
  // an interrupted comparison still sums up its completed runs.
  std::vector<results::GroupNote> notes;
  std::vector<results::Group> read = results::load_groups(
      folders, [&](const results::LoadedFile& file) { results::print_problems(err, file); }, notes);
  for (const results::GroupNote& note : notes) {
    err << results::printable(note.label) << ": " << note.reason << '\n';
  }
  write_summary(out, read, directories, options.alpha, folders);
  if (!options.svg.empty() && !read.empty()) {
    std::ostringstream chart;
    results::write_svg(chart, read);
    if (std::string problem = write_regular_file(options.svg, chart.str()); !problem.empty()) {
      err << program << ": " << results::printable(options.svg) << ": " << problem << '\n';
      any_failed = true;
    }
  }
  out.flush();
  // Asked once more after the flush, so that a signal that came while the summary was being
  // written still sets the exit status.
  take_pending_signals();
  if (!interrupted) interrupted = interruption();
  // An interruption outranks a failed run: SIGINT, which is 2, gives 130 even when any_failed is
  // set.
  if (interrupted) return 128 + interrupted;
  return any_failed ? exit_run_failed : exit_all_ran;
}

}  // namespace compare
