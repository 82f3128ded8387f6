// Every process of the job as a client of one comparison: process 0 runs
// the comparison and gives each step as an order, which the others
// receive and take with blocks of their own (follow_orders). Between
// blocks every wait sleeps between its checks, so that a process waiting
// for the others takes no processor from one still measuring; only the
// barrier that starts the spans together polls.
#pragma once

#include <mpi.h>

#include <memory>
#include <string>
#include <vector>

#include "comparing/blocks/clients.hpp"
#include "engine/figure_plan.hpp"
#include "mpi/cell_lists.hpp"
#include "mpi/clock_offset.hpp"

class JobClients : public compare::blocks::Clients, public engine::BlockPeers {
 public:
  // Collective: gathers the hosts. plan is the comparison's, the same on
  // every process.
  JobClients(MPI_Comm comm, std::vector<engine::PlannedFigure> plan);
  ~JobClients() override;
  JobClients(const JobClients&) = delete;
  JobClients& operator=(const JobClients&) = delete;

  int processes() const override { return size_; }
  std::vector<std::string> hosts() const override { return hosts_; }
  std::string places(const std::vector<std::string>& labels, const std::vector<std::string>& work,
                     std::vector<engine::Place>& own) override;
  void order(const compare::blocks::Order& order) override;
  engine::BlockPeers* peers() override { return this; }

  void start_together() override;
  engine::JointBlock end_together(const engine::OwnSpan& own) override;
  std::string agree(const std::string& problem) override;
  bool any_interrupted(bool own) override;
  void merge_latency(RoundHistograms& round,
                     std::vector<std::pair<std::string, RoundHistograms>>& per_host) override;

  // On process 0: the finish order, once, if the comparison did not give
  // it (a refusal before anything was made).
  void finish();

  // On every other process: takes process 0's orders until the finish,
  // with blocks of the given length. Returns the exit status: 0, or 128
  // + the signal that told this process to end.
  int follow_orders(double block_seconds);

  // Whether an exchange was given up after a signal (the job is ending
  // without some process): MPI cannot be finalised then.
  bool broken() const { return broken_; }

 private:
  compare::blocks::Order receive_order();
  // Waits for request, sleeping pause nanoseconds between its tests; false
  // once this process was told to end and the others did not answer
  // within 0.3 s (broken() from then on, and no exchange waits again).
  bool wait(MPI_Request& request, long pause = 100000);
  // Every process's places removed, then a barrier.
  void order_finished();
  // This process's place in each work subdirectory, made and opened.
  std::string open_places(const std::vector<std::string>& labels,
                          const std::vector<std::string>& work);
  void close_places();

  MPI_Comm comm_;
  int rank_ = 0;
  int size_ = 1;
  std::vector<engine::PlannedFigure> plan_;
  std::vector<std::string> hosts_;  // every process's, on process 0
  std::vector<engine::Place> places_;
  ClockOffset clock_;
  bool finished_ = false;
  bool broken_ = false;
};
