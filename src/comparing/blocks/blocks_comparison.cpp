// The steps in order: refusals, the output folder and environments, a
// fresh work subdirectory in every directory, the twelve figures (the six
// tests in one thread, then in the team) within the time budget, the work
// subdirectories removed whatever happened, the ending told, then the
// files and the summary.
#include "comparing/blocks/blocks_comparison.hpp"

#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "comparing/benchmark_path.hpp"
#include "comparing/blocks/block_progress.hpp"
#include "comparing/blocks/blocks_output.hpp"
#include "comparing/directory_locks.hpp"
#include "comparing/environment_probe.hpp"
#include "comparing/file_moves.hpp"
#include "comparing/leftovers.hpp"
#include "comparing/messages.hpp"
#include "comparing/out_claim.hpp"
#include "comparing/plan.hpp"
#include "comparing/preflight.hpp"
#include "comparing/signals.hpp"
#include "engine/block_runner.hpp"
#include "engine/budget.hpp"
#include "engine/extension_pass.hpp"
#include "engine/figure_plan.hpp"
#include "engine/figure_rounds.hpp"
#include "engine/latency_work.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/groups.hpp"
#include "results/writing/environment_json.hpp"

namespace compare::blocks {

namespace {

struct Directory {
  Target target;
  std::string folder;  // OUT/<label>
  std::string work;    // <dir>/.ulvane-yelb-compare-<pid>
  int fd = -1;
};

// Creates every work subdirectory and opens it without following a link.
std::string make_work_directories(std::vector<Directory>& directories) {
  const std::string name = work_directory_name(::getpid(), 0);
  for (Directory& d : directories) {
    std::string work = d.target.path + "/" + name;
    if (::mkdir(work.c_str(), 0700) != 0) {
      return results::concat(
          {"cannot create ", results::printable(work), ": ", std::strerror(errno)});
    }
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
  if (home >= 0 && ::fchdir(home) != 0) {
    if (::chdir("/") != 0) {
      // Nothing else to stand in; the removal below uses absolute paths.
    }
  }
  for (Directory& d : directories) {
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
    if (d.work.empty()) continue;
    if (std::string problem = remove_tree(d.work); !problem.empty()) {
      err << program_name() << ": cannot remove " << results::printable(d.work) << ": " << problem
          << '\n';
      leftovers.push_back(d.work);
    }
  }
}

bool record_environments(const std::vector<Directory>& directories,
                         const std::vector<results::Environment>& environments, OutClaim& claim,
                         std::ostream& err) {
  bool ok = true;
  for (std::size_t i = 0; i < directories.size(); i++)
    ok = write_environment(claim, directories[i].folder, environments[i], err) && ok;
  return ok;
}

void tell_leftovers(std::ostream& err, const std::vector<std::string>& leftovers) {
  err << program_name() << ": left in the measured directories (remove by hand once looked at):\n";
  for (const std::string& path : leftovers) err << "  " << results::printable(path) << '\n';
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
  const std::string self = found_self.empty() ? program_name() : found_self;
  for (const Target& target : preflight.targets) {
    if (std::string problem = claim.make_folder(target.label); !problem.empty()) {
      claim.undo();
      return problem;
    }
    Directory d{target, claim.path() + "/" + target.label, "", -1};
    results::Environment environment =
        probe_environment(target.path, target.device, target.free_bytes);
    environment.threads = static_cast<std::uint64_t>(threads);
    environment.benchmark = self;
    environment.banner = results::concat({program_name(), " ", options.version});
    environment.command_line = options.command_line;
    environments.push_back(std::move(environment));
    directories.push_back(std::move(d));
  }
  if (!record_environments(directories, environments, claim, err)) {
    claim.undo();
    return "cannot record the environments";
  }
  return "";
}

// A figure's blocks, each step told first to the other processes of a
// job when there are any: a one-client figure's only its beginning (the
// others then wait), an all-clients figure's every step, which every
// process then takes with its own blocks.
class LedBlocks {
 public:
  LedBlocks(const std::vector<engine::Place>& places, const engine::PlannedFigure& planned,
            std::size_t index, double block_seconds, bool latency, Clients* clients)
      : clients_(clients), shared_(clients != nullptr && planned.threads > 0) {
    // The others are told of the figure before any blocks are made.
    if (clients_ != nullptr)
      clients_->order({Order::begin_figure, static_cast<std::int32_t>(index)});
    blocks_ = std::make_unique<engine::FigureBlocks>(
        places, *planned.test, planned.threads, block_seconds, interrupted_now, latency,
        shared_ ? clients->peers() : nullptr, clients != nullptr);
  }

  engine::RoundResult next(int number) {
    if (shared_) clients_->order({number == 0 ? Order::calibrate : Order::round, 0, number});
    return blocks_->next(number);
  }
  engine::RoundResult round(int number) {
    if (shared_) clients_->order({Order::round, 0, number});
    return blocks_->round(number);
  }
  engine::RoundResult resume(std::int64_t count, int number) {
    if (shared_) clients_->order({Order::resume, 0, number, count});
    return blocks_->resume(count, number);
  }
  std::int64_t count() const { return blocks_->count(); }
  std::vector<results::latency::Row> host_rows() const { return blocks_->host_rows(); }

 private:
  Clients* clients_;
  bool shared_;
  std::unique_ptr<engine::FigureBlocks> blocks_;
};

// How the measuring ended, beyond what the comparison holds: the first
// failure, and whether it came in a figure's further stages.
struct Measured {
  std::string failure;
  bool in_extension = false;
};

// The rate figures' time left given to those short of the precision
// (engine/extension_pass.hpp), each taken up by blocks of its own at the
// count its calibration set, after a warm-up round left out.
void extend_short_figures(const BlocksOptions& asked, const std::vector<engine::Place>& places,
                          const std::vector<engine::PlannedFigure>& plan, BlockProgress& progress,
                          results::blocks::BlocksComparison& comparison,
                          std::vector<engine::TakenFigure>& taken,
                          const std::function<double()>& time_left, Clients* clients,
                          const std::function<void()>& keep_current, Measured& measured) {
  engine::ExtensionHooks hooks;
  hooks.resume = [&](const engine::TakenFigure& figure) -> engine::RoundSource {
    const engine::PlannedFigure& planned = plan[figure.index];
    auto blocks = std::make_shared<LedBlocks>(places, planned, figure.index, asked.block_seconds,
                                              false, clients);
    auto warm = std::make_shared<bool>(false);
    const std::int64_t count = figure.count;
    return [blocks, warm, count](int number) {
      double warm_seconds = 0;
      if (!*warm) {
        *warm = true;
        engine::RoundResult result = blocks->resume(count, number);
        if (!result.failure.empty() || result.interrupted) return result;
        warm_seconds = result.wall_seconds;
      }
      engine::RoundResult result = blocks->round(number);
      result.wall_seconds += warm_seconds;
      return result;
    };
  };
  hooks.interrupted = interrupted_now;
  hooks.after_round = [&](const engine::TakenFigure& figure) {
    progress.round(static_cast<int>(figure.index) + 1, figure.record);
    keep_current();
  };
  hooks.settled = [&](const engine::TakenFigure& figure, bool short_of_precision) {
    progress.settled(static_cast<int>(figure.index) + 1, figure.record, short_of_precision);
  };
  engine::extend_short_figures(taken, comparison.directories, comparison.settings, time_left,
                               comparison.blocks, hooks);
  for (const engine::TakenFigure& figure : taken) {
    if (!figure.record.failure.empty()) {
      measured.failure = figure.record.failure;
      measured.in_extension = true;
    }
  }
}

// Measures the plan's figures in order until one fails or a signal
// comes. The rate figures share the part of the budget the latency
// figures leave them, the latency figures what is left after the rate
// figures; a figure whose first stage the time left cannot hold is not
// begun, and the comparison records it, as it records one the time ends
// early. Between the rate figures and the latency figures, what the rate
// figures left of their part goes to those short of the precision.
Measured measure_figures(const BlocksOptions& asked, const std::vector<engine::Place>& places,
                         const std::vector<engine::PlannedFigure>& plan, BlockProgress& progress,
                         results::blocks::BlocksComparison& comparison, Clients* clients,
                         const std::function<void()>& keep_current) {
  // The team: every region with exactly the threads asked for.
  omp_set_dynamic(0);
  omp_set_max_active_levels(1);
  const auto begin = std::chrono::steady_clock::now();
  auto spent = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  };
  const int d = static_cast<int>(places.size());
  const double rates_until = engine::rate_budget(asked.time_seconds, d, asked.block_seconds,
                                                 asked.latency, comparison.threads);
  Measured measured;
  std::vector<engine::TakenFigure> taken;
  bool extended = false;
  for (std::size_t i = 0; i <= plan.size(); i++) {
    if (interrupted_now()) break;
    const bool rate = i < plan.size() && plan[i].kind == engine::FigureKind::rate;
    if (!rate && !extended) {
      extended = true;
      extend_short_figures(
          asked, places, plan, progress, comparison, taken, [&] { return rates_until - spent(); },
          clients, keep_current, measured);
      if (!measured.failure.empty() || interrupted_now()) break;
    }
    if (i == plan.size()) break;
    const engine::PlannedFigure& figure = plan[i];
    const int number = static_cast<int>(i) + 1;
    const double until = rate ? rates_until : asked.time_seconds;
    auto time_left = [&] { return until - spent(); };
    const double needed = figure.first_stage_seconds;
    const double left = time_left();
    std::vector<results::blocks::Unfinished>& unfinished =
        rate ? comparison.unfinished : comparison.latency_unfinished;
    if (left < needed) {
      unfinished.push_back({figure.test->words, figure.scope(), 0, std::max(0.0, left), needed});
      continue;
    }
    LedBlocks blocks(places, figure, i, asked.block_seconds, !rate, clients);
    const double share = engine::figure_share(plan, i, time_left());
    auto source = [&](int round) { return blocks.next(round); };
    auto after_round = [&](const engine::FigureRecord& r) {
      progress.round(number, r);
      keep_current();
    };
    const engine::FigureRecord record =
        rate ? engine::run_figure(source, figure.test->words, figure.scope(),
                                  comparison.directories, comparison.settings, share, time_left,
                                  comparison.blocks, after_round)
             : engine::run_latency_figure(source, figure.test->words, figure.scope(), d, share,
                                          time_left, comparison.latency, after_round);
    if (record.overrun > 0) {
      comparison.overruns.push_back(
          {record.test, record.scope, record.share, record.first_stage_seconds});
    }
    if (!record.failure.empty()) {
      measured.failure = record.failure;
      break;
    }
    // A job's latency figure's calls per host, of the rounds it kept.
    if (!rate) {
      const std::vector<results::latency::Row> hosts = blocks.host_rows();
      comparison.host_latency.insert(comparison.host_latency.end(), hosts.begin(), hosts.end());
    }
    if (record.interrupted) break;
    // A rate figure the time ended within its first stage, a latency
    // figure within the rounds its round 0 planned: its rows stay, and the
    // record tells the summary they are not the whole figure.
    const bool short_of_plan =
        rate ? record.rounds < record.first_stage : record.rounds < record.planned;
    if (record.out_of_time && short_of_plan) {
      unfinished.push_back({figure.test->words, figure.scope(), record.rounds, std::max(0.0, left),
                            needed, rate ? 0 : record.planned});
    }
    const bool more = rate && engine::wants_more(record, comparison.blocks, comparison.directories,
                                                 comparison.settings);
    if (rate && record.complete()) taken.push_back({i, record, blocks.count()});
    progress.settled(number, record, more);
  }
  return measured;
}

// The exit status and what standard error says of the ending.
int ending_status(const Measured& measured, const results::blocks::BlocksComparison& comparison,
                  const std::vector<std::string>& leftovers, std::ostream& err) {
  int status = exit_all_ran;
  const std::size_t short_of_time =
      comparison.unfinished.size() + comparison.latency_unfinished.size();
  if (short_of_time > 0 && measured.failure.empty()) {
    err << program_name() << ": " << short_of_time
        << (short_of_time == 1 ? " figure was" : " figures were")
        << " not measured in full within --time (the summary names "
        << (short_of_time == 1 ? "it" : "them") << "); a longer --time gives "
        << (short_of_time == 1 ? "it its" : "them their") << " rounds\n";
    status = exit_out_of_time;
  }
  if (!measured.failure.empty()) {
    err << program_name() << ": a call failed in a block: " << measured.failure
        << (measured.in_extension
                ? "; the further stage that figure was given was dropped (its rounds before "
                  "it stay), and nothing more was measured\n"
                : "; that figure and the ones after it were not measured\n");
    status = exit_run_failed;
  }
  take_pending_signals();
  if (const int signal = interruption(); signal != 0) {
    err << program_name() << ": interrupted by " << signal_name(signal)
        << ": the rounds done so far are summarised\n";
  }
  if (!leftovers.empty()) {
    tell_leftovers(err, leftovers);
    status = exit_run_failed;
  }
  return status;
}

}  // namespace

int run_blocks_comparison(const Options& options, std::ostream& out, std::ostream& err,
                          bool err_is_terminal, Clients* clients) {
  // Everything that can be refused is refused before anything is measured.
  // A process of a job is one client: no team.
  const int threads =
      clients != nullptr
          ? 1
          : expected_threads(options.threads, std::getenv("OMP_NUM_THREADS"),
                             std::getenv("OMP_THREAD_LIMIT"), ::sysconf(_SC_NPROCESSORS_ONLN));
  Preflight preflight =
      check_before_running(options.directories, options.out, room_needed(threads), options.svg);
  if (!preflight.problem.empty()) return refused(err, preflight.problem);
  // Held until the comparison ends, so that no other comparison or run
  // measures these directories meanwhile.
  DirectoryLocks locks;
  if (std::string problem = locks.take(preflight.targets); !problem.empty()) {
    return refused(err, problem);
  }
  if (clients == nullptr) tell_team_size(err, options.threads, threads);
  // Blocked from here, so that an ending signal is taken between blocks,
  // never inside one.
  install_signal_handlers();
  OutClaim claim;
  std::vector<Directory> directories;
  std::vector<results::Environment> environments;
  if (std::string problem =
          prepare_output(options, preflight, threads, claim, directories, environments, err);
      !problem.empty()) {
    return refused(err, problem);
  }
  name_stale_leftovers(preflight.targets, err);

  std::vector<std::string> leftovers;
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<engine::Place> places;
  std::string made = make_work_directories(directories);
  if (made.empty()) {
    for (const Directory& d : directories) places.push_back({d.target.label, d.work, d.fd});
    if (clients != nullptr) {
      // Every process's place of its own in each work subdirectory, the
      // same subdirectory seen by every process, or nothing is measured.
      std::vector<std::string> labels, work;
      for (const Directory& d : directories) {
        labels.push_back(d.target.label);
        work.push_back(d.work);
      }
      made = clients->places(labels, work, places);
    }
  }
  if (std::string problem = made; !problem.empty()) {
    if (clients != nullptr) clients->order({Order::finish});
    // Nothing measured yet: a refusal, with the output folder undone.
    remove_work_directories(directories, home, leftovers, err);
    if (home >= 0) ::close(home);
    claim.undo();
    if (!leftovers.empty()) {
      err << program_name() << ": " << problem << '\n';
      tell_leftovers(err, leftovers);
      return exit_run_failed;
    }
    return refused(err, problem);
  }

  // The comparison as it is known before anything is measured; the
  // figures fill it as they are measured.
  results::blocks::BlocksComparison comparison;
  for (const Directory& d : directories) comparison.directories.push_back(d.target.label);
  if (clients != nullptr) {
    comparison.processes = clients->processes();
    comparison.hosts = clients->hosts();
  }
  for (results::Environment& environment : environments)
    comparison.environments.emplace_back(std::move(environment));
  comparison.settings = {options.alpha, options.blocks.margin, options.blocks.precision};
  comparison.threads = threads;
  comparison.time_budget_seconds = options.blocks.time_seconds;
  comparison.block_seconds = options.blocks.block_seconds;
  comparison.latency_measured = options.blocks.latency;
  if (options.blocks.latency) comparison.clock_step_ns = engine::clock_step_ns();
  const std::vector<engine::PlannedFigure> plan =
      engine::plan_figures(static_cast<int>(places.size()), options.blocks.latency, threads,
                           options.blocks.block_seconds, clients != nullptr);
  BlockProgress progress(
      err, err_is_terminal, plan,
      engine::rate_budget(options.blocks.time_seconds, static_cast<int>(places.size()),
                          options.blocks.block_seconds, options.blocks.latency, threads),
      options.blocks.time_seconds);
  // A job's comparison keeps its files current after every round, so that
  // what a killed job completed is read back from them.
  CurrentFiles current(claim.path());
  auto keep_current = [&] {
    if (clients == nullptr) return;
    std::ostringstream quiet;  // a failure here is told by the last write
    current.update(comparison, results::blocks::BlocksAnalysis{}, quiet);
  };
  const Measured measured =
      measure_figures(options.blocks, places, plan, progress, comparison, clients, keep_current);
  progress.clear();
  if (clients != nullptr) clients->order({Order::finish});
  remove_work_directories(directories, home, leftovers, err);
  if (home >= 0) ::close(home);
  int status = ending_status(measured, comparison, leftovers, err);
  if (const int signal = interruption(); signal != 0) comparison.stopped_by = signal;
  if (!write_outputs(comparison, claim.path(), options.svg, out, err)) status = exit_run_failed;
  out.flush();
  const bool written = static_cast<bool>(out);
  claim.release();
  take_pending_signals();
  const int ending = interruption();
  if (!written && ending != SIGPIPE) err << program_name() << ": cannot write to standard output\n";
  if (ending != 0) return 128 + ending;
  return written ? status : exit_run_failed;
}

}  // namespace compare::blocks
