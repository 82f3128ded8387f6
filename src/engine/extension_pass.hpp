// The rate figures' time left, once each has had its planned rounds,
// given to those still short of the precision in further whole stages:
// cheapest first, pass after pass while a stage of one of them fits, each
// stage's number fixed from the figure's rounds before it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/figure_rounds.hpp"

namespace engine {

// A rate figure that took its planned rounds, as it may be taken up again.
struct TakenFigure {
  std::size_t index = 0;  // in the comparison's plan
  FigureRecord record;
  std::int64_t count = 0;  // its blocks' count, set by its calibration
};

// The order in which figures short of the precision are given time:
// cheapest first, a figure's cost being the wall time of the rounds the
// precision still asks for. Returns indexes into costs.
std::vector<std::size_t> extension_order(std::span<const double> costs);

// The share of the time left for the next of `remaining` figures short
// of the precision: an even part of it, or at least one stage of the
// figure's rounds (stage_seconds) when the time left holds one, so that
// a stage that fits is never left unmeasured because the even parts are
// each shorter than it. What a figure leaves unused passes on.
double extension_share(double left_seconds, std::size_t remaining, double stage_seconds);

struct ExtensionHooks {
  // A source of the figure's further rounds, taken up at its count; its
  // first call may run a warm-up round first, its time in that call's.
  std::function<RoundSource(const TakenFigure&)> resume;
  std::function<bool()> interrupted;  // checked before each figure is taken up
  std::function<void(const TakenFigure&)> after_round;
  // After each stage given, with whether the figure is still short.
  std::function<void(const TakenFigure&, bool short_of_precision)> settled;
};

// Whether a figure's rounds so far leave its interval wider than the
// precision, so that more rounds are what it asks for.
bool wants_more(const FigureRecord& record, std::span<const results::blocks::Block> table,
                std::span<const std::string> labels, const results::blocks::Settings& settings);

// Gives the time time_left tells to the figures in taken that are short
// of the precision, appending their further rounds to table, until none
// is short, no stage of one fits, or a failure or signal ends a figure
// (its record then says which).
void extend_short_figures(std::vector<TakenFigure>& taken, std::span<const std::string> labels,
                          const results::blocks::Settings& settings,
                          const std::function<double()>& time_left,
                          std::vector<results::blocks::Block>& table, const ExtensionHooks& hooks);

}  // namespace engine
