// The comparison's end from the figures' planned rounds, the time their
// rounds took, and the plan's expected first stages for the rest.
#include "comparing/blocks/end_estimate.hpp"

#include <algorithm>

namespace compare::blocks {

namespace {

using engine::FigureKind;

// The mean wall time of a figure's rounds so far, round 0 with them.
double per_round(const engine::FigureRecord& record) {
  return record.seconds / (record.rounds + 1);
}

// The rounds planned and not yet taken, at the mean time of those taken.
double planned_left(const engine::FigureRecord& record) {
  return std::max(0, record.planned - record.rounds) * per_round(record);
}

}  // namespace

EndEstimate::EndEstimate(std::span<const engine::PlannedFigure> plan, double rates_until,
                         double budget)
    : plan_(plan.begin(), plan.end()),
      rates_until_(rates_until),
      budget_(budget),
      known_(plan.size()) {}

void EndEstimate::settled(std::size_t index, const engine::FigureRecord& record,
                          bool short_of_precision) {
  if (index >= known_.size()) return;
  known_[index] = {record.planned > 0, record.seconds, short_of_precision};
}

double EndEstimate::ratio_for(std::size_t index, const std::vector<Known>& known) const {
  const engine::TestRow* test = plan_[index].test;
  // Same test first, then the same kind of block.
  for (const bool same_test : {true, false}) {
    double measured = 0, expected = 0;
    for (std::size_t i = 0; i < plan_.size(); i++) {
      const engine::PlannedFigure& f = plan_[i];
      if (!known[i].planned || f.kind != FigureKind::rate || !(f.first_stage_seconds > 0)) continue;
      if (same_test ? f.test != test : f.test->bulk != test->bulk) continue;
      measured += known[i].seconds;
      expected += f.first_stage_seconds;
    }
    if (expected > 0) return measured / expected;
  }
  return 1;
}

std::optional<double> EndEstimate::seconds_left(std::size_t index,
                                                const engine::FigureRecord& record,
                                                double spent) const {
  if (index >= plan_.size()) return std::nullopt;
  const bool planned_now = record.planned > 0;
  if (!planned_now && std::none_of(known_.begin(), known_.begin() + index,
                                   [](const Known& k) { return k.planned; })) {
    return std::nullopt;
  }
  std::vector<Known> known = known_;
  const engine::PlannedFigure& now = plan_[index];
  const bool rate_now = now.kind == FigureKind::rate;
  double left_now = planned_left(record);
  if (planned_now) {
    known[index] = {true, record.seconds + left_now};
  } else if (rate_now) {
    // Its first stage at least, else what figures like it took.
    const double first_stage = std::max(0, record.first_stage - record.rounds) * per_round(record);
    const double expected = now.first_stage_seconds * ratio_for(index, known) - record.seconds;
    left_now = std::max(first_stage, expected);
  }

  bool rates_left = rate_now;
  bool latency_unplanned = !rate_now && !planned_now;
  double rates = rate_now ? left_now : 0;
  for (std::size_t i = index + 1; i < plan_.size(); i++) {
    if (plan_[i].kind == FigureKind::rate) {
      rates_left = true;
      rates += plan_[i].first_stage_seconds * ratio_for(i, known);
    } else {
      latency_unplanned = true;
    }
  }
  const bool extending = std::any_of(known_.begin(), known_.end(),
                                     [](const Known& k) { return k.short_of_precision; });
  double end = spent;
  if (rates_left) end = std::min(spent + rates, std::max(spent, rates_until_));
  if (extending && (rates_left || rate_now)) end = std::max(spent, rates_until_);
  if (latency_unplanned) {
    end = std::max(end, budget_);
  } else if (!rate_now) {
    end = std::min(spent + left_now, std::max(spent, budget_));
  }
  return end - spent;
}

}  // namespace compare::blocks
