// Round 0, the first stage, then the rounds the first stage planned: the
// plan is results::blocks::plan_rounds over the table, and nothing
// measured later changes it; only the comparison's time can end a figure
// sooner, between rounds.
#include "engine/figure_rounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

namespace engine {

namespace rb = results::blocks;

namespace {

// A figure's record before its first round.
FigureRecord start_record(results::Test test, results::Scope scope, double share_seconds,
                          int directories) {
  FigureRecord record;
  record.test = test;
  record.scope = scope;
  record.share = share_seconds;
  // planned stays 0 here, which run_figure reads as the first stage not being in yet.
  record.first_stage = rb::first_stage_rounds(directories);
  return record;
}

// Round `number` from source, or nothing when the figure ends before it:
// the comparison's time spent (out_of_time), a failed call (failure) or a
// signal (interrupted), as the record then says.
std::optional<RoundResult> take_round(const RoundSource& source, int number,
                                      const std::function<double()>& time_left,
                                      FigureRecord& record) {
  // An empty time_left means no limit. The check comes before the round only, so a round once
  // begun runs to its end even past the time.
  if (time_left && !(time_left() > 0)) {
    record.out_of_time = true;
    return std::nullopt;
  }
  RoundResult round = source(number);
  // Failure is looked at before the signal, so a round with both is recorded as failed and the
  // callers drop its figure's rows.
  if (!round.failure.empty()) {
    record.failure = round.failure;
    return std::nullopt;
  }
  if (round.interrupted) {
    record.interrupted = true;
    return std::nullopt;
  }
  return round;
}

}  // namespace

// Takes rounds in one loop whose end moves: while planned is 0 it goes on, and once the first
// stage is in, plan_rounds sets the number at which it stops. The table is shared with other
// figures, so first_row marks where this one's rows begin.
FigureRecord run_figure(const RoundSource& source, results::Test test, results::Scope scope,
                        std::span<const std::string> labels, const rb::Settings& settings,
                        double share_seconds, const std::function<double()>& time_left,
                        std::vector<rb::Block>& table,
                        const std::function<void(const FigureRecord&)>& after_round) {
  FigureRecord record = start_record(test, scope, share_seconds, static_cast<int>(labels.size()));
  const std::size_t first_row = table.size();
  double first_stage_seconds = 0;
  for (int number = 0;; number++) {
    if (number > 0 && record.planned > 0 && record.rounds >= record.planned) break;
    std::optional<RoundResult> taken = take_round(source, number, time_left, record);
    if (!taken) {
      // Only a failure takes the rows back, round 0's included; when the time or a signal ends the
      // figure, its complete rounds stay.
      if (!record.failure.empty()) table.resize(first_row);
      break;
    }
    const RoundResult& round = *taken;
    table.insert(table.end(), round.blocks.begin(), round.blocks.end());
    record.seconds += round.wall_seconds;
    // Round 0 goes into the table and the total time but not into rounds, so the mean time per
    // round leaves it out.
    if (number > 0) {
      record.rounds++;
      record.later_seconds += round.wall_seconds;
      first_stage_seconds += record.planned == 0 ? round.wall_seconds : 0;
    }
    // The plan is made from the first stage's rounds alone; later rounds find planned set and do
    // not reopen it.
    if (record.planned == 0 && record.rounds == record.first_stage) {
      const double per_round = first_stage_seconds / record.first_stage;
      record.first_stage_seconds = record.seconds;
      const double left = share_seconds - record.seconds;
      record.overrun = left < 0 ? -left : 0;
      int affordable = record.first_stage;
      if (left > 0 && per_round > 0) {
        // For a share of 60 s, with 2 s for round 0 and ten rounds of 2 s, 38 s are left and 10 +
        // 19 = 29 rounds are affordable. The cap keeps the conversion within int when rounds are
        // very short.
        affordable += static_cast<int>(std::min(1e6, std::floor(left / per_round)));
      }
      // The subspan hands over this figure's rows only, though table may hold earlier figures'
      // too.
      record.planned = rb::plan_rounds(std::span(table).subspan(first_row), test, scope, labels,
                                       settings, affordable);
    }
    if (after_round) after_round(record);
  }
  return record;
}

int extension_rounds(const FigureRecord& record, std::span<const rb::Block> table,
                     std::span<const std::string> labels, const rb::Settings& settings,
                     double share_seconds) {
  // Returning the rounds already taken is how this function says no more, and callers compare
  // against exactly that.
  if (!record.complete() || record.latency) return record.rounds;
  const int usable = static_cast<int>(
      rb::usable_rounds(static_cast<std::size_t>(record.rounds), static_cast<int>(labels.size())));
  int affordable = std::numeric_limits<int>::max();
  const double per_round = record.seconds_per_round();
  if (std::isfinite(share_seconds)) {
    // One round is taken off for the warm-up: 25 s at 2 s a round gives 11.5, so 11 more. A share
    // below one round goes negative and is clamped to 0, which leaves the cap at the usable
    // rounds.
    const double rounds = per_round > 0 ? share_seconds / per_round - 1 : 1e6;
    affordable = usable + static_cast<int>(std::clamp(std::floor(rounds), 0.0, 1e6));
  }
  const int wanted =
      rb::extended_rounds(table, record.test, record.scope, labels, settings, usable, affordable);
  // The count starts from the usable rounds, which may differ from those taken, so a result that
  // adds nothing is turned back into record.rounds.
  return wanted > usable ? wanted : record.rounds;
}

void extend_figure(const RoundSource& source, FigureRecord& record, int planned,
                   const std::function<double()>& time_left, std::vector<rb::Block>& table,
                   const std::function<void(const FigureRecord&)>& after_round) {
  if (planned <= record.rounds) return;
  const std::size_t first_row = table.size();
  // Raising planned makes the record incomplete until the new rounds are in, so an extension cut
  // short is not taken up again.
  record.planned = planned;
  record.extensions++;
  while (record.rounds < record.planned) {
    // Rounds after round 0 are numbered from 1, so after twelve of them the next is 13.
    std::optional<RoundResult> taken = take_round(source, record.rounds + 1, time_left, record);
    if (!taken) {
      if (!record.failure.empty()) table.resize(first_row);
      return;
    }
    table.insert(table.end(), taken->blocks.begin(), taken->blocks.end());
    record.seconds += taken->wall_seconds;
    // A warm-up run inside the source's first call is part of that round's wall time, so it raises
    // the mean that later shares are reckoned with.
    record.later_seconds += taken->wall_seconds;
    record.rounds++;
    if (after_round) after_round(record);
  }
}

namespace {

// One batch's calls as they come in, by directory, call and bucket.
using BatchCells = std::map<std::tuple<std::string, int, int>, results::latency::Cell>;

// Sums each round's cells under the same directory, call and bucket, so a batch gives one row per
// key however many rounds it holds.
void add_round(BatchCells& batch, const std::vector<results::latency::Row>& round) {
  for (const results::latency::Row& row : round)
    batch[{row.directory, row.call, row.bucket}] += row.cell;
}

// Writes the batch out in the map's key order, each row carrying the batch's number and its count
// of rounds, then empties the map so that the next batch starts from nothing.
void close_batch(BatchCells& batch, results::Test test, results::Scope scope, int number,
                 int rounds, std::vector<results::latency::Row>& rows) {
  for (const auto& [key, cell] : batch) {
    const auto& [directory, call, bucket] = key;
    rows.push_back({directory, test, scope, call, number, rounds, bucket, cell});
  }
  batch.clear();
}

}  // namespace

FigureRecord run_latency_figure(const RoundSource& source, results::Test test, results::Scope scope,
                                int directories, double share_seconds,
                                const std::function<double()>& time_left,
                                std::vector<results::latency::Row>& rows,
                                const std::function<void(const FigureRecord&)>& after_round) {
  FigureRecord record = start_record(test, scope, share_seconds, directories);
  record.latency = true;
  const std::size_t first_row = rows.size();
  BatchCells batch;
  int batch_length = 0, in_batch = 0, batch_number = 0;
  // planned is still 0 before round 0, so the first test lets that round in.
  for (int number = 0; number == 0 || record.rounds < record.planned; number++) {
    std::optional<RoundResult> taken = take_round(source, number, time_left, record);
    if (!taken) {
      // Returning here also leaves out the open batch, which the code after the loop would
      // otherwise append.
      if (!record.failure.empty()) {
        rows.resize(first_row);
        return record;
      }
      break;
    }
    const RoundResult& round = *taken;
    record.seconds += round.wall_seconds;
    if (number == 0) {
      const double stage = round.wall_seconds * record.first_stage;
      const double left = share_seconds - round.wall_seconds;
      int stages = 1;
      // With a first stage of 10 rounds, round 0 at 2 s and a share of 65 s, a stage takes 20 s
      // and 63 s are left: three stages, 30 rounds. When not even one fits, one is still planned.
      if (stage > 0 && left > stage) stages = static_cast<int>(std::min(1e4, left / stage));
      record.planned = stages * record.first_stage;
      batch_length = record.planned / rb::batch_count;
    } else {
      // Round 0's calls are not added to any batch; only its wall time is used.
      add_round(batch, round.latency);
      record.rounds++;
      record.later_seconds += round.wall_seconds;
      if (++in_batch == batch_length) {
        close_batch(batch, test, scope, batch_number++, in_batch, rows);
        in_batch = 0;
      }
    }
    if (after_round) after_round(record);
  }
  // A batch the time or a signal cut short keeps its calls, with its own
  // rounds: the distributions count them; the ratios, which need equal
  // batches, do not.
  if (in_batch > 0) close_batch(batch, test, scope, batch_number, in_batch, rows);
  return record;
}

}  // namespace engine
