// The blocks of one figure in every directory: a test in the single-thread
// scope or in the team scope, its count set by the calibration (round 0)
// and kept after, and each round's blocks in the order
// results::blocks::round_order gives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/tests.hpp"
#include "engine/block_peers.hpp"
#include "engine/block_work.hpp"
#include "engine/test_rows.hpp"
#include "results/model/paired_blocks.hpp"

namespace engine {

// Where a directory's blocks run: its label and its work subdirectory,
// held open so that every block starts from it.
struct Place {
  std::string label;
  std::string work;  // the subdirectory's path, for messages
  int fd = -1;       // the subdirectory, opened without following links
};

// One round's blocks, or why the round stopped.
struct RoundResult {
  std::vector<results::blocks::Block> blocks;  // 2d blocks in measuring order
  // Of a latency figure's round (after round 0): its calls' non-empty
  // buckets per directory, both blocks and every thread merged (batch 0,
  // rounds 1: the round alone, which run_latency_figure adds to its batch).
  std::vector<results::latency::Row> latency;
  double wall_seconds = 0;  // the round, untimed work included
  std::string failure;      // a failed call: its test, scope and directory, told in full
  bool interrupted = false;
};

// What a figure's rounds come from: the real blocks, or in tests a seeded
// series of rates. Round 0 is the calibration.
using RoundSource = std::function<RoundResult(int round)>;

// Runs the blocks of one test and scope (threads 0: the single-thread
// scope) in every place, in the order of the rounds. Every round works in
// a fresh subdirectory of each place, with its files made anew: what a
// directory's own inode, its names' hash chains or where its files' pages
// fell make faster or slower then differs from round to round, and so
// enters the rounds' spread instead of biasing the whole figure. The
// workers (streams, names, buffers) are the same objects in every place.
// Made per figure; the destructor removes what it made.
class FigureBlocks {
 public:
  // With latency, the blocks time every call on its own (latency_work.hpp)
  // and the rounds give latency rows; their rates only set the count.
  // With peers (not owned, outliving this), every block is one of every
  // process of a job (threads must be 0): this process's span starts with
  // theirs, and a block's seconds and rate are the joint block's window
  // and aggregate, the same on every process, as are the counts set, the
  // failures and the signals, so that every process takes the same steps.
  // of_job: a block of an MPI job's comparison, all clients with peers,
  // else one client (process 0 alone).
  FigureBlocks(std::vector<Place> places, TestRow test, int threads, double block_seconds,
               std::function<bool()> interrupted, bool latency = false, BlockPeers* peers = nullptr,
               bool of_job = false);
  ~FigureBlocks();
  FigureBlocks(const FigureBlocks&) = delete;
  FigureBlocks& operator=(const FigureBlocks&) = delete;

  // Round 0: probes in the reference directory set the count, round 0's
  // blocks run at it in every directory, and their times set the count
  // of the later rounds (the same in every directory).
  RoundResult calibrate();

  // A later round, at the count the calibration set.
  RoundResult round(int number);

  // Takes up a figure measured before by another FigureBlocks at the
  // count its calibration set, the rounds to come numbered from `number`:
  // one round at that number is run first and left out (its blocks are
  // not returned), so that the rounds kept start from the same warm state
  // as the rounds before them did (the previous round's files in place,
  // the workers' streams used). Its result tells a failure or a signal.
  RoundResult resume(std::int64_t count, int number);

  // calibrate() for round 0, else round(number).
  RoundResult next(int number) { return number == 0 ? calibrate() : round(number); }

  std::int64_t count() const { return count_; }

  // With peers, on process 0: the latency rounds' calls per host so far,
  // as rows (batch 0, every round after round 0 merged).
  std::vector<results::latency::Row> host_rows() const;

 private:
  struct Measured;
  // A place's subdirectory for one round: made and opened.
  struct RoundDirectory {
    std::string name;
    int fd = -1;
  };
  std::vector<std::size_t> shuffled_places();
  // Makes the round's subdirectories (named after the round, or after
  // the warm-up round before it) and files.
  std::string open_round(int number, bool warm_up = false);
  // open_round, its outcome agreed with the peers when there are any.
  std::string opened_round(int number, bool warm_up);
  results::Scope scope() const;
  // open_round, then run_round, timed whole, its untimed work included.
  RoundResult whole_round(int number, bool warm_up);
  // The round's blocks in its order, at the count set; then the round
  // before is removed.
  RoundResult run_round(int number);
  std::string probe_count();
  void retire(std::vector<RoundDirectory>& directories);
  Measured block(std::size_t place, std::int64_t count);
  Measured team_block(std::int64_t count);
  Measured joint_block(std::size_t place, std::int64_t count);
  void add_host_latency(
      const std::vector<std::pair<std::string, BlockPeers::Histograms>>& per_host);
  std::string figure_in(std::size_t place) const;
  std::string failure_text(std::size_t place, const Measured& m) const;
  std::int64_t calibrated(std::int64_t count, double seconds) const;
  // One thread's block: the rate block's steps, or the latency block's.
  test_outcome ready(Worker& worker) const;
  BlockTiming timed(Worker& worker, std::int64_t count) const;
  // Adds the workers' histograms to the place's for this round.
  void gather_latency(std::size_t place);

  std::vector<Place> places_;
  TestRow test_;
  int threads_;  // 0: the single-thread scope
  double block_seconds_;
  std::function<bool()> interrupted_;
  std::vector<std::unique_ptr<Worker>> workers_;  // [thread], in every place
  std::vector<RoundDirectory> current_;           // [place], this round's
  std::vector<RoundDirectory> previous_;          // [place], kept until this round is done
  std::mt19937 shuffle_;
  std::int64_t count_ = 0;
  bool latency_ = false;
  // [place][call]: this round's histograms, every thread's merged.
  std::vector<std::vector<results::latency::Histogram>> round_latency_;
  BlockPeers* peers_ = nullptr;
  bool of_job_ = false;
  // [host] its calls over the rounds after round 0, and how many rounds.
  std::vector<std::pair<std::string, BlockPeers::Histograms>> host_latency_;
  int host_rounds_ = 0;
};

}  // namespace engine
