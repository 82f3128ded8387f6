// The comparison's steps in order: the checks, the output folder claimed,
// the runs, the summary and the exit status. Every refusal comes before
// the first run and leaves the output folder as found, and every run
// leaves its directory as it found it or says what it left.
#include "comparing/comparison.hpp"
#include "results/model/concat.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/file_names.hpp"
#include "comparing/benchmark_path.hpp"
#include "comparing/benchmark_run.hpp"
#include "comparing/directory_locks.hpp"
#include "comparing/environment_probe.hpp"
#include "comparing/file_moves.hpp"
#include "comparing/leftovers.hpp"
#include "comparing/messages.hpp"
#include "comparing/out_claim.hpp"
#include "comparing/preflight.hpp"
#include "comparing/progress.hpp"
#include "comparing/signals.hpp"
#include "comparing/summary.hpp"
#include "results/model/printable.hpp"
#include "results/reading/groups.hpp"
#include "results/reading/load.hpp"
#include "results/writing/environment_json.hpp"
#include "results/writing/problems.hpp"
#include "results/writing/svg_writer.hpp"

extern char** environ;

namespace compare {

namespace {

constexpr std::size_t banner_limit = 512;
constexpr std::size_t stderr_lines = 10;

// What the checks settled before anything is made.
struct Setup {
  std::size_t runs = 0;  // per directory
  int threads = 0;       // for the room and the environment
  Preflight preflight;
  std::string benchmark;  // absolute
};

struct Group {
  Target target;
  std::string folder;  // OUT/<label>
  results::Environment environment;
};

// How the runs went, as they go.
struct Tally {
  std::size_t total = 0;
  std::size_t completed = 0;  // runs whose results file was kept with figures
  bool any_failed = false;
  bool banner_known = false;
  int interrupted = 0;                 // the ending signal, or 0
  std::vector<std::string> leftovers;  // left in measured directories
};

// One run's end.
struct RunEnd {
  std::string failure;  // empty when it succeeded
  std::string moved;    // its results file in OUT, once there
  std::string stderr_tail;
  std::string removal;  // why its subdirectory could not be removed
  int interrupted = 0;
  bool work_left = false;  // its subdirectory stays in the measured directory
};

// This process's environment, with OMP_NUM_THREADS set when asked.
std::vector<std::string> child_environment(std::optional<int> threads) {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
    std::string_view text = *entry;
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
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(benchmark_results_prefix))
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

// The directories, the room, the output folder's place and the benchmark:
// empty when all is well, else the refusal.
std::string check_everything(const Options& options, Setup& setup) {
  const std::size_t directories = options.directories.size();
  setup.runs =
      options.runs.count != 0 ? options.runs.count : default_runs(directories, options.alpha);
  setup.threads =
      expected_threads(options.threads, std::getenv("OMP_NUM_THREADS"),
                       std::getenv("OMP_THREAD_LIMIT"), ::sysconf(_SC_NPROCESSORS_ONLN));
  setup.preflight = check_before_running(options.directories, options.out,
                                         room_needed(setup.threads), options.svg);
  if (!setup.preflight.problem.empty()) return setup.preflight.problem;
  FoundBenchmark found =
      find_benchmark(options.runs.benchmark, own_directory(), std::getenv("PATH"));
  setup.benchmark = found.path;
  return found.problem;
}

// Writes each group's environment.json; false after saying why.
bool record_environments(const std::vector<Group>& groups, OutClaim& claim, std::ostream& err) {
  bool ok = true;
  for (const Group& group : groups)
    ok = write_environment(claim, group.folder, group.environment, err) && ok;
  return ok;
}

// The output folder claimed, and in it a folder per directory with its
// environment: empty when made, else the refusal (the claim undone).
std::string prepare_output(const Options& options, const Setup& setup, OutClaim& claim,
                           std::vector<Group>& groups, std::ostream& err) {
  const Preflight& preflight = setup.preflight;
  if (std::string problem = claim.claim(preflight.out, preflight.out_is_default, preflight.targets);
      !problem.empty()) {
    return problem;
  }
  for (const Target& target : preflight.targets) {
    if (std::string problem = claim.make_folder(target.label); !problem.empty()) {
      claim.undo();
      return problem;
    }
    Group group{target, claim.path() + "/" + target.label, {}};
    group.environment = probe_environment(target.path, target.device, target.free_bytes);
    group.environment.threads = static_cast<std::uint64_t>(setup.threads);
    group.environment.benchmark = setup.benchmark;
    group.environment.command_line = options.command_line;
    groups.push_back(std::move(group));
  }
  if (!record_environments(groups, claim, err)) {
    claim.undo();
    return "cannot record the environments";
  }
  return "";
}

// The run's one results file moved into its group's folder, synced before
// the original goes, and checked to hold figures: empty when kept, else
// why not. When the move fails, the file stays where it is, and so does
// its subdirectory (work_left).
std::string keep_results_file(const std::string& work, const Group& group, RunEnd& end) {
  std::vector<std::string> names = results_files(work);
  if (names.size() != 1) {
    return names.empty() ? "the benchmark left no results file"
                         : results::concat({"the benchmark left ", std::to_string(names.size()),
                                            " results files"});
  }
  std::string from = work + "/" + names.front();
  std::string to = group.folder + "/" + names.front();
  if (std::string problem = move_file(from, to); !problem.empty()) {
    end.work_left = true;
    return results::concat({"cannot move its results file into ", results::printable(group.folder),
                            ": ", problem, "; it stays at ", results::printable(from)});
  }
  end.moved = to;
  if (!results::load_results_file(to).usable()) {
    return results::concat({"its results file holds no figures: ", results::printable(to)});
  }
  return "";
}

// One run of the benchmark in a fresh subdirectory of the group's
// directory, its results file kept and the subdirectory removed.
RunEnd run_once(const Setup& setup, const Group& group, const std::string& work,
                const std::vector<std::string>& environment, Progress& progress) {
  RunEnd end;
  if (::mkdir(work.c_str(), 0700) != 0) {
    end.failure =
        results::concat({"cannot create ", results::printable(work), ": ", std::strerror(errno)});
    return end;
  }
  RunOutcome outcome = run_benchmark(setup.benchmark, work, environment, [&] { progress.tick(); });
  end.stderr_tail = std::move(outcome.stderr_tail);
  if (outcome.interrupted_by != 0) {
    end.interrupted = outcome.interrupted_by;
  } else if (!outcome.started) {
    end.failure = outcome.problem;
  } else if (outcome.wait_status != 0) {
    end.failure =
        results::concat({"the benchmark failed (", describe_status(outcome.wait_status), ")"});
  } else {
    end.failure = keep_results_file(work, group, end);
  }
  if (!end.work_left) {
    end.removal = remove_tree(work);
    end.work_left = !end.removal.empty();
  }
  return end;
}

// The banner and thread count as the benchmark itself reported them, into
// every group's environment, from the first results file kept.
void adopt_banner(std::vector<Group>& groups, const std::string& moved, OutClaim& claim,
                  std::ostream& err) {
  std::string banner = first_line(moved, banner_limit);
  std::optional<int> reported = results::load_results_file(moved).run.threads;
  for (Group& each : groups) {
    each.environment.banner = banner;
    if (reported && *reported > 0) each.environment.threads = static_cast<std::uint64_t>(*reported);
  }
  record_environments(groups, claim, err);
}

// Every run in order, until the end or an ending signal.
void run_all(const Options& options, const Setup& setup, std::vector<Group>& groups,
             OutClaim& claim, Tally& tally, std::ostream& err, bool err_is_terminal) {
  std::vector<std::size_t> order = run_order(groups.size(), setup.runs, options.runs.order);
  tally.total = order.size();
  std::vector<std::string> environment = child_environment(options.threads);
  Progress progress(err, err_is_terminal, order.size());
  if (err_is_terminal) set_ticking(true);
  const pid_t pid = ::getpid();
  for (std::size_t k = 0; k < order.size(); k++) {
    take_pending_signals();
    if ((tally.interrupted = interruption()) != 0) break;
    Group& group = groups[order[k]];
    std::string work = group.target.path + "/" + work_directory_name(pid, k + 1);
    progress.started(k + 1, group.target.label);
    RunEnd end = run_once(setup, group, work, environment, progress);
    progress.clear();
    if (!end.removal.empty()) {
      err << program_name() << ": cannot remove " << results::printable(work) << ": " << end.removal
          << '\n';
    }
    if (end.work_left) tally.leftovers.push_back(work);
    if (end.interrupted != 0) {
      tally.interrupted = end.interrupted;
      break;
    }
    if (!end.failure.empty()) {
      tally.any_failed = true;
      err << program_name() << ": run " << k + 1 << " of " << order.size() << " ("
          << results::printable(group.target.label) << ") failed: " << end.failure << '\n';
      if (!end.stderr_tail.empty()) {
        err << "  its standard error ended with:\n" << tail_lines(end.stderr_tail, stderr_lines);
      }
      progress.finished(k + 1, group.target.label, false);
      continue;
    }
    tally.completed++;
    progress.finished(k + 1, group.target.label, true);
    if (!tally.banner_known) {
      tally.banner_known = true;
      adopt_banner(groups, end.moved, claim, err);
    }
  }
  set_ticking(false);
  progress.clear();
}

// What stopped the runs, and what they left behind.
void report_ending(const Tally& tally, std::ostream& err) {
  if (tally.interrupted) {
    err << program_name() << ": interrupted by " << signal_name(tally.interrupted) << ": "
        << tally.completed << " of " << tally.total << " runs completed; the running one was "
        << "stopped and its directory removed\n";
  }
  if (!tally.leftovers.empty()) {
    err << program_name()
        << ": left in the measured directories (remove by hand once looked at):\n";
    for (const std::string& path : tally.leftovers) {
      err << "  " << results::printable(path) << '\n';
    }
  }
}

// The groups read back from the output folder, the summary on standard
// output and the chart: false when standard output did not take the
// summary or the chart could not be written.
bool summarise(const Options& options, const std::vector<Group>& groups, Tally& tally,
               std::ostream& out, std::ostream& err) {
  std::vector<std::string> folders;
  for (const Group& group : groups) folders.push_back(group.folder);
  std::vector<results::GroupNote> notes;
  std::vector<results::Group> read = results::load_groups(
      folders, [&](const results::LoadedFile& file) { results::print_problems(err, file); }, notes);
  for (const results::GroupNote& note : notes) {
    err << results::printable(note.label) << ": " << note.reason << '\n';
  }
  // A comparison without two groups to compare did not do its job.
  if (read.size() < 2) tally.any_failed = true;
  write_summary(out, read, groups.size(), options.alpha, folders);
  out.flush();
  bool written = static_cast<bool>(out);
  if (!options.svg.empty() && !read.empty()) {
    std::ostringstream chart;
    results::write_svg(chart, read);
    if (std::string problem = write_regular_file(options.svg, chart.str()); !problem.empty()) {
      err << program_name() << ": " << results::printable(options.svg) << ": " << problem << '\n';
      tally.any_failed = true;
    }
  }
  return written;
}

}  // namespace

int run_comparison(const Options& options, std::ostream& out, std::ostream& err,
                   bool err_is_terminal) {
  Setup setup;
  if (std::string problem = check_everything(options, setup); !problem.empty()) {
    return refused(err, problem);
  }
  // Held until the comparison ends, so that no other comparison or run
  // measures these directories meanwhile.
  DirectoryLocks locks;
  if (std::string problem = locks.take(setup.preflight.targets); !problem.empty()) {
    return refused(err, problem);
  }
  tell_team_size(err, options.threads, setup.threads);
  // Blocked from here, so that an ending signal is taken between steps,
  // never in the middle of one.
  install_signal_handlers();
  OutClaim claim;
  std::vector<Group> groups;
  if (std::string problem = prepare_output(options, setup, claim, groups, err); !problem.empty()) {
    return refused(err, problem);
  }
  name_stale_leftovers(setup.preflight.targets, err);

  Tally tally;
  run_all(options, setup, groups, claim, tally, err, err_is_terminal);
  report_ending(tally, err);
  bool written = summarise(options, groups, tally, out, err);
  claim.release();

  take_pending_signals();
  if (!tally.interrupted) tally.interrupted = interruption();
  if (!written && tally.interrupted != SIGPIPE) {
    err << program_name() << ": cannot write to standard output\n";
  }
  if (tally.interrupted) return 128 + tally.interrupted;
  if (!written || !tally.leftovers.empty()) return exit_run_failed;
  return tally.any_failed ? exit_run_failed : exit_all_ran;
}

}  // namespace compare
