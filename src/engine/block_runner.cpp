// A block changes into its directory, runs the test in one thread or in a
// team whose threads do their untimed work first and then start their
// spans together, and checks every thread's outcome; all of that but the
// shared bodies lies outside the timed spans.
#include "engine/block_runner.hpp"

#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "common/workload.hpp"
#include "engine/latency_work.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"

namespace engine {

namespace {

double since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace

struct FigureBlocks::Measured {
  double seconds = 0;                       // the longest thread's span
  double rate = 0;                          // the sum of the threads' rates
  test_outcome outcome = outcome_measured;  // the first thread's failure, if any
  int failed_thread = -1;
  std::string problem;  // a failure no outcome names
  bool told = false;    // problem is the whole message (a joint block's failure)
  JointBlock joint;     // with peers, what every process's span gave
};

FigureBlocks::FigureBlocks(std::vector<Place> places, TestRow test, int threads,
                           double block_seconds, std::function<bool()> interrupted, bool latency,
                           BlockPeers* peers, bool of_job)
    : places_(std::move(places)),
      test_(test),
      threads_(peers != nullptr ? 0 : threads),
      block_seconds_(block_seconds),
      interrupted_(std::move(interrupted)),
      shuffle_(std::random_device{}()),
      latency_(latency && has_latency(test.id)),
      peers_(peers),
      of_job_(of_job || peers != nullptr) {
  if (peers_ != nullptr) {
    // A signal taken by any process stops every process at the same step.
    interrupted_ = [peers, own = std::move(interrupted_)] { return peers->any_interrupted(own()); };
  }
  // One worker and one buffer per thread, the same in every directory.
  const int slots = threads_ == 0 ? 1 : threads_;
  for (int n = 0; n < slots; n++) {
    workers_.push_back(std::make_unique<Worker>(threads_ == 0 ? -1 : n));
    if (test_.needs_buffer) workers_.back()->buffer = make_fill_buffer();
  }
  count_ = test_.bulk ? file_length : 0;
  if (latency_) {
    const auto calls = static_cast<std::size_t>(test_.calls.count);
    round_latency_.assign(places_.size(), std::vector<results::latency::Histogram>(calls));
    for (auto& worker : workers_) ready_latency(*worker, test_.id);
  }
}

FigureBlocks::~FigureBlocks() {
  retire(previous_);
  retire(current_);
}

std::vector<std::size_t> FigureBlocks::shuffled_places() {
  std::vector<std::size_t> order(places_.size());
  for (std::size_t p = 0; p < order.size(); p++) order[p] = p;
  std::shuffle(order.begin(), order.end(), shuffle_);
  return order;
}

std::string FigureBlocks::open_round(int number, bool warm_up) {
  const std::string name = "round-" + std::to_string(number) + (warm_up ? "-warm-up" : "");
  current_.assign(places_.size(), RoundDirectory{});
  // The places in an order left to chance, so that no directory always
  // takes the pages or inodes another has just given back.
  for (std::size_t p : shuffled_places()) {
    const std::string path = places_[p].work + "/" + name;
    if (::mkdirat(places_[p].fd, name.c_str(), 0700) != 0) {
      return results::concat(
          {figure_in(p), ": cannot create ", results::printable(path), ": ", std::strerror(errno)});
    }
    current_[p].name = name;
    current_[p].fd =
        ::openat(places_[p].fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (current_[p].fd < 0 || ::fchdir(current_[p].fd) != 0) {
      return results::concat(
          {figure_in(p), ": cannot enter ", results::printable(path), ": ", std::strerror(errno)});
    }
    for (auto& worker : workers_) {
      if (!engine::prepare(*worker, test_.id)) {
        return results::concat(
            {figure_in(p), ": cannot make the file to read (", worker->name, ")"});
      }
    }
  }
  return "";
}

std::string FigureBlocks::opened_round(int number, bool warm_up) {
  std::string problem = open_round(number, warm_up);
  return peers_ != nullptr ? peers_->agree(problem) : problem;
}

void FigureBlocks::retire(std::vector<RoundDirectory>& directories) {
  if (directories.empty()) return;
  for (std::size_t p : shuffled_places()) {
    RoundDirectory& d = directories[p];
    if (d.fd >= 0) {
      if (::fchdir(d.fd) == 0) {
        for (auto& worker : workers_) tidy(*worker, test_.id);
      }
      ::close(d.fd);
    }
    // What cannot be removed here is found and named when the work
    // subdirectories are removed at the end.
    if (!d.name.empty()) ::unlinkat(places_[p].fd, d.name.c_str(), AT_REMOVEDIR);
  }
  directories.clear();
}

results::Scope FigureBlocks::scope() const {
  if (of_job_) return peers_ != nullptr ? results::Scope::all_clients : results::Scope::one_client;
  return threads_ == 0 ? results::Scope::single : results::Scope::overall;
}

std::string FigureBlocks::figure_in(std::size_t place) const {
  return results::concat({results::test_name(test_.words), " ", results::scope_name(scope()),
                          latency_ ? " latency" : "", " in ",
                          results::printable(places_[place].label)});
}

test_outcome FigureBlocks::ready(Worker& worker) const {
  const test_outcome outcome = ready_block(worker, test_.id);
  if (latency_ && outcome == outcome_measured) ready_latency(worker, test_.id);
  return outcome;
}

BlockTiming FigureBlocks::timed(Worker& worker, std::int64_t count) const {
  return latency_ ? timed_latency_block(worker, test_.id, count)
                  : timed_block(worker, test_.id, count);
}

void FigureBlocks::gather_latency(std::size_t place) {
  std::vector<results::latency::Histogram>& into = round_latency_[place];
  for (const auto& worker : workers_) {
    for (std::size_t c = 0; c < into.size(); c++) into[c].merge(worker->latency[c]);
  }
}

// A failure an untimed step or the check after the block found is told
// as that step or call; else a latency block's points at the first call
// that can have failed, and a rate block's tells its outcome.
std::string FigureBlocks::failure_text(std::size_t place, const Measured& m) const {
  const Worker& worker = *workers_[m.failed_thread >= 0 ? m.failed_thread : 0];
  std::string text;
  if (m.told) return m.problem;
  if (!m.problem.empty()) {
    text = results::concat({figure_in(place), ": ", m.problem});
  } else if (worker.failure.step != nullptr) {
    text = results::concat({figure_in(place), ": ", step_failure_text(worker.failure)});
  } else if (latency_) {
    text = results::concat(
        {figure_in(place), ": ", failed_call(worker, test_.id), ": ", outcome_text(m.outcome)});
  } else {
    text = results::concat({figure_in(place), ": ", outcome_text(m.outcome)});
  }
  if (m.failed_thread >= 0) text += " (thread " + std::to_string(m.failed_thread) + ")";
  return text;
}

FigureBlocks::Measured FigureBlocks::block(std::size_t place, std::int64_t count) {
  Measured m;
  if (::fchdir(current_[place].fd) != 0) {
    m.outcome = outcome_not_run;
    m.problem = results::concat({"cannot enter ", results::printable(places_[place].work), "/",
                                 current_[place].name, ": ", std::strerror(errno)});
    return m;
  }
  if (peers_ != nullptr) {
    m = joint_block(place, count);
  } else if (threads_ != 0) {
    m = team_block(count);
  } else {
    Worker& worker = *workers_.front();
    BlockTiming t;
    t.outcome = ready(worker);
    if (t.outcome == outcome_measured) {
      t = timed(worker, count);
      finish_block(worker, test_.id, t);
    }
    m.seconds = t.seconds;
    m.rate = t.rate;
    if (t.outcome != outcome_measured) m.outcome = t.outcome;
  }
  if (latency_ && m.outcome == outcome_measured) gather_latency(place);
  return m;
}

FigureBlocks::Measured FigureBlocks::team_block(std::int64_t count) {
  Measured m;
  std::vector<BlockTiming> timings(static_cast<std::size_t>(threads_));
  std::vector<test_outcome> prepared(static_cast<std::size_t>(threads_), outcome_not_run);
  int team = 0;
#pragma omp parallel num_threads(threads_)
  {
    const int n = omp_get_thread_num();
    const auto slot = static_cast<std::size_t>(n);
#pragma omp single
    team = omp_get_num_threads();
    // Every thread's untimed work is done before any thread's span starts,
    // and closing waits until every span has ended: the spans start
    // together, as in the benchmark's regions, and hold the timed calls
    // alone.
    if (n < threads_) prepared[slot] = ready(*workers_[slot]);
#pragma omp barrier
    if (n < threads_ && prepared[slot] == outcome_measured) {
      timings[slot] = timed(*workers_[slot], count);
    }
#pragma omp barrier
    if (n < threads_) {
      if (prepared[slot] == outcome_measured) {
        finish_block(*workers_[slot], test_.id, timings[slot]);
      } else {
        timings[slot].outcome = prepared[slot];
      }
    }
  }
  if (team != threads_) {
    m.outcome = outcome_not_run;
    m.problem = results::concat(
        {"the team had ", std::to_string(team), " threads, not ", std::to_string(threads_)});
    return m;
  }
  for (int n = 0; n < threads_; n++) {
    const BlockTiming& t = timings[static_cast<std::size_t>(n)];
    m.seconds = std::max(m.seconds, t.seconds);
    m.rate += t.rate;
    if (t.outcome != outcome_measured && m.failed_thread < 0) {
      m.outcome = t.outcome;
      m.failed_thread = n;
    }
  }
  return m;
}

void FigureBlocks::add_host_latency(
    const std::vector<std::pair<std::string, BlockPeers::Histograms>>& per_host) {
  if (per_host.empty()) return;
  host_rounds_++;
  for (const auto& [host, round] : per_host) {
    auto into = std::find_if(host_latency_.begin(), host_latency_.end(),
                             [&](const auto& entry) { return entry.first == host; });
    if (into == host_latency_.end()) {
      host_latency_.emplace_back(host, round);
      continue;
    }
    for (std::size_t p = 0; p < round.size() && p < into->second.size(); p++) {
      for (std::size_t c = 0; c < round[p].size() && c < into->second[p].size(); c++)
        into->second[p][c].merge(round[p][c]);
    }
  }
}

std::vector<results::latency::Row> FigureBlocks::host_rows() const {
  std::vector<results::latency::Row> rows;
  for (const auto& [host, histograms] : host_latency_) {
    const std::size_t first = rows.size();
    for (std::size_t p = 0; p < histograms.size() && p < places_.size(); p++) {
      for (std::size_t c = 0; c < histograms[p].size(); c++) {
        results::latency::append_rows(histograms[p][c], places_[p].label, test_.words, scope(),
                                      test_.calls.first + static_cast<int>(c), 0, host_rounds_,
                                      rows);
      }
    }
    for (std::size_t r = first; r < rows.size(); r++) rows[r].host = host;
  }
  return rows;
}

FigureBlocks::Measured FigureBlocks::joint_block(std::size_t place, std::int64_t count) {
  Worker& worker = *workers_.front();
  BlockTiming t;
  t.outcome = ready(worker);
  // Every process's untimed work is done before any span starts; a
  // process that cannot run its span still waits, and tells after.
  peers_->start_together();
  if (t.outcome == outcome_measured) {
    t = timed(worker, count);
    finish_block(worker, test_.id, t);
  }
  OwnSpan own{static_cast<double>(count), t.start, t.end, t.seconds, t.rate, t.outcome, ""};
  Measured m;
  if (t.outcome != outcome_measured) {
    m.outcome = t.outcome;
    own.failure = failure_text(place, m);
  }
  m.joint = peers_->end_together(own);
  m.outcome = outcome_measured;
  if (m.joint.interrupted) return m;
  if (!m.joint.failure.empty()) {
    m.outcome = outcome_not_run;
    m.problem = m.joint.failure;
    m.told = true;
  }
  m.seconds = m.joint.seconds;
  m.rate = m.joint.rate;
  return m;
}

std::int64_t FigureBlocks::calibrated(std::int64_t count, double seconds) const {
  double scaled = seconds > 0 ? static_cast<double>(count) * block_seconds_ / seconds
                              : static_cast<double>(test_.largest_count);
  scaled = std::clamp(scaled, 1.0, static_cast<double>(test_.largest_count));
  return static_cast<std::int64_t>(std::llround(scaled));
}

std::string FigureBlocks::probe_count() {
  // Probes in the reference directory, doubling until a block lasts a
  // quarter of the aim, then scaled to the aim. Not recorded. Each count
  // runs twice and the faster counts, so that a cold first call (the
  // first file of a directory, a symbol bound on first use) does not stop
  // the doubling at a count far too small.
  std::int64_t probe = 1;
  for (;;) {
    double fastest = 0;
    for (int repeat = 0; repeat < 2; repeat++) {
      if (interrupted_()) return "";
      Measured m = block(0, probe);
      if (m.joint.interrupted) return "";
      if (m.outcome != outcome_measured) return failure_text(0, m);
      fastest = repeat == 0 ? m.seconds : std::min(fastest, m.seconds);
    }
    if (fastest >= block_seconds_ / 4 || probe >= test_.largest_count) {
      count_ = calibrated(probe, fastest);
      return "";
    }
    probe = std::min(probe * 2, test_.largest_count);
  }
}

RoundResult FigureBlocks::calibrate() {
  const auto begin = std::chrono::steady_clock::now();
  RoundResult result;
  if (std::string problem = opened_round(0, false); !problem.empty()) {
    result.failure = problem;
    return result;
  }
  if (!test_.bulk) {
    if (std::string problem = probe_count(); !problem.empty()) {
      result.failure = problem;
      return result;
    }
    if (interrupted_()) {
      result.interrupted = true;
      return result;
    }
  }
  result = run_round(0);
  if (!result.failure.empty() || result.interrupted) return result;
  // Round 0's blocks in every directory set the count of the rounds after.
  if (!test_.bulk) {
    double seconds = 0;
    for (const results::blocks::Block& b : result.blocks) seconds += b.seconds;
    count_ = calibrated(count_, seconds / static_cast<double>(result.blocks.size()));
  }
  result.wall_seconds = since(begin);
  for (results::blocks::Block& b : result.blocks) b.round_seconds = result.wall_seconds;
  return result;
}

RoundResult FigureBlocks::round(int number) { return whole_round(number, false); }

RoundResult FigureBlocks::resume(std::int64_t count, int number) {
  count_ = count;
  RoundResult result = whole_round(number, true);
  result.blocks.clear();
  result.latency.clear();
  return result;
}

RoundResult FigureBlocks::whole_round(int number, bool warm_up) {
  const auto begin = std::chrono::steady_clock::now();
  RoundResult result;
  if (std::string problem = opened_round(number, warm_up); !problem.empty()) {
    result.failure = problem;
    return result;
  }
  result = run_round(number);
  result.wall_seconds = since(begin);
  for (results::blocks::Block& b : result.blocks) b.round_seconds = result.wall_seconds;
  return result;
}

RoundResult FigureBlocks::run_round(int number) {
  RoundResult result;
  for (auto& histograms : round_latency_) {
    for (auto& histogram : histograms) histogram.clear();
  }
  const std::vector<int> order =
      results::blocks::round_order(static_cast<int>(places_.size()), number);
  for (std::size_t position = 0; position < order.size(); position++) {
    if (interrupted_()) {
      result.interrupted = true;
      return result;
    }
    const auto place = static_cast<std::size_t>(order[position]);
    Measured m = block(place, count_);
    if (m.joint.interrupted) {
      result.interrupted = true;
      return result;
    }
    if (m.outcome != outcome_measured) {
      result.failure = failure_text(place, m);
      return result;
    }
    result.blocks.push_back({places_[place].label, test_.words, scope(), number,
                             static_cast<int>(position), count_, m.seconds, m.rate});
    if (peers_ != nullptr) {
      results::blocks::Block& b = result.blocks.back();
      b.rate_sum = m.joint.rate_sum;
      b.last_rank = m.joint.last_rank;
      b.slowest_to_median = m.joint.slowest_to_median;
      b.clock_uncertainty = m.joint.clock_uncertainty;
    }
  }
  if (latency_ && number > 0) {
    // Every process's calls in the all-clients distributions, and each
    // host's kept apart.
    if (peers_ != nullptr) {
      std::vector<std::pair<std::string, BlockPeers::Histograms>> per_host;
      peers_->merge_latency(round_latency_, per_host);
      add_host_latency(per_host);
    }
    const results::Scope scope = this->scope();
    for (std::size_t p = 0; p < places_.size(); p++) {
      for (int c = 0; c < test_.calls.count; c++) {
        results::latency::append_rows(round_latency_[p][static_cast<std::size_t>(c)],
                                      places_[p].label, test_.words, scope, test_.calls.first + c,
                                      0, 1, result.latency);
      }
    }
  }
  // The round before is removed only now, so that this round's files were
  // made while its files still held their pages.
  retire(previous_);
  previous_ = std::move(current_);
  current_.clear();
  return result;
}

}  // namespace engine
