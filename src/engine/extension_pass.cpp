// Passes over the figures short of the precision: in each, the figures
// still short, cheapest first, each given what its share holds of the
// rounds its variance asks for; the passes end when none is given a stage.
#include "engine/extension_pass.hpp"

#include <algorithm>
#include <limits>

namespace engine {

namespace rb = results::blocks;

// Decides who gets the leftover time and runs their rounds. extend_short_figures asks
// extension_rounds twice per figure: without a time limit, to find which are short and what they
// cost, then with the share from extension_share, to fix the number to run. extend_figure appends
// to the shared table and updates the record, so later passes plan from more data. The order is a
// list of indexes, equal costs keeping their place: costs 3, 1, 3 give 1, 0, 2.
std::vector<std::size_t> extension_order(std::span<const double> costs) {
  std::vector<std::size_t> order(costs.size());
  for (std::size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return costs[a] < costs[b]; });
  return order;
}

double extension_share(double left_seconds, std::size_t remaining, double stage_seconds) {
  // The negated test also turns away a NaN, and the zero count is caught before the division.
  if (!(left_seconds > 0) || remaining == 0) return 0;
  const double even = left_seconds / static_cast<double>(remaining);
  // With 100 s left for four figures, a stage of 40 s gets 40 s rather than the even 25 s; a stage
  // of 120 s cannot fit and gets the 25 s.
  return stage_seconds <= left_seconds ? std::max(even, stage_seconds) : even;
}

bool wants_more(const FigureRecord& record, std::span<const rb::Block> table,
                std::span<const std::string> labels, const rb::Settings& settings) {
  return extension_rounds(record, table, labels, settings,
                          std::numeric_limits<double>::infinity()) > record.rounds;
}

void extend_short_figures(std::vector<TakenFigure>& taken, std::span<const std::string> labels,
                          const rb::Settings& settings, const std::function<double()>& time_left,
                          std::vector<rb::Block>& table, const ExtensionHooks& hooks) {
  const int stage = rb::first_stage_rounds(static_cast<int>(labels.size()));
  constexpr double unlimited = std::numeric_limits<double>::infinity();
  for (bool extended = true; extended;) {
    extended = false;
    std::vector<TakenFigure*> short_figures;
    std::vector<double> costs;
    for (TakenFigure& figure : taken) {
      const int wanted = extension_rounds(figure.record, table, labels, settings, unlimited);
      if (wanted <= figure.record.rounds) continue;
      // The pointers stay valid because taken is not resized during the pass.
      short_figures.push_back(&figure);
      // The extra round stands for the warm-up a resumed figure may run first.
      costs.push_back((wanted - figure.record.rounds + 1) * figure.record.seconds_per_round());
    }
    const std::vector<std::size_t> order = extension_order(costs);
    for (std::size_t k = 0; k < order.size(); k++) {
      if (hooks.interrupted && hooks.interrupted()) return;
      TakenFigure& figure = *short_figures[order[k]];
      FigureRecord& record = figure.record;
      const double share =
          extension_share(time_left(), order.size() - k, (stage + 1) * record.seconds_per_round());
      const int planned = extension_rounds(record, table, labels, settings, share);
      // A figure given nothing spends nothing, so the next one divides the same time among fewer.
      // Its source is not resumed either, which spares a warm-up.
      if (planned <= record.rounds) continue;
      const RoundSource source = hooks.resume(figure);
      auto after_round = [&](const FigureRecord&) {
        if (hooks.after_round) hooks.after_round(figure);
      };
      extend_figure(source, record, planned, time_left, table, after_round);
      // Running out of time does not return here: the record is then no longer complete, so
      // extension_rounds asks nothing more for it.
      if (!record.failure.empty() || record.interrupted) return;
      if (hooks.settled) hooks.settled(figure, wants_more(record, table, labels, settings));
      extended = true;
    }
  }
}

}  // namespace engine
