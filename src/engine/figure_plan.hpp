// The figures of a comparison, in the order they are measured, each with
// its kind and the time its first stage is expected to take: the one
// list that the shortest budget, the progress count, the budget's shares
// and the measuring loop read.
#pragma once

#include <span>
#include <vector>

#include "engine/test_rows.hpp"
#include "results/model/figure.hpp"

namespace engine {

// A rate figure's blocks give blocks.csv's rows and its ratio; a latency
// figure's time every call on its own and give latency.csv's rows.
enum class FigureKind { rate, latency };

struct PlannedFigure {
  FigureKind kind = FigureKind::rate;
  const TestRow* test = nullptr;
  int threads = 0;  // 0: the single-thread scope, else the team's size
  // Of an MPI job's comparison: threads 0 is process 0 alone (one
  // client), 1 every process at once (all clients).
  bool clients = false;
  // The calibration's and first stage's expected wall time.
  double first_stage_seconds = 0;

  results::Scope scope() const {
    if (clients) return threads == 0 ? results::Scope::one_client : results::Scope::all_clients;
    return threads == 0 ? results::Scope::single : results::Scope::overall;
  }
};

// With two directories or more the twelve rate figures (the six tests in
// one thread, then in the team); then, with latency, the tests that have
// latency figures in one thread, then in the team. With clients (an MPI
// job's comparison, threads 1), one client, then all clients.
std::vector<PlannedFigure> plan_figures(int directories, bool latency, int threads,
                                        double block_seconds, bool clients = false);

// The first stages of the plan's figures of this kind, added up.
double first_stages(std::span<const PlannedFigure> plan, FigureKind kind);

// The plan's figures of this kind from index `from` on.
int figures_left(std::span<const PlannedFigure> plan, std::size_t from, FigureKind kind);

// The share of the time left for the figure at `at`: its own first stage,
// and an even part of what is left beyond the first stages of it and of
// the figures of its kind after it, so that a figure whose rounds are
// long cannot take the time another's first stage needs, and time a
// figure leaves unused passes on.
double figure_share(std::span<const PlannedFigure> plan, std::size_t at, double left_seconds);

}  // namespace engine
