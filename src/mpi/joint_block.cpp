// Arithmetic of one all-clients block.
#include "mpi/joint_block.hpp"

#include "mpi/totals.hpp"
#include "results/model/concat.hpp"
#include "results/model/summary.hpp"

// Scans the spans in rank order and returns at the first unusable one with only the failure text
// set; otherwise compute_totals supplies the window and rates, while the slowest-to-median ratio
// comes from each process's own spent seconds.
std::string process_on_host(std::size_t rank, const std::vector<std::string>& hosts) {
  return results::concat(
      {"process ", std::to_string(rank), " on ", rank < hosts.size() ? hosts[rank] : "?"});
}

engine::JointBlock join_spans(const std::vector<SpanRecord>& spans, double count,
                              const std::vector<std::optional<std::string>>& failures,
                              const std::vector<std::string>& hosts) {
  engine::JointBlock joint;
  for (std::size_t rank = 0; rank < spans.size(); rank++) {
    // A failures list shorter than spans, or an empty text, counts as no failure, so the span
    // itself then decides.
    const bool failed = rank < failures.size() && failures[rank] && !failures[rank]->empty();
    if (failed || spans[rank].outcome != outcome_measured || !span_was_timed(spans[rank])) {
      joint.failure = results::concat({process_on_host(rank, hosts), ": ",
                                       failed ? *failures[rank] : "its span could not be timed"});
      return joint;
    }
  }
  // Without this, last_rank would name process 0 when there is none.
  if (spans.empty()) {
    joint.failure = "no process measured";
    return joint;
  }
  const Totals totals = compute_totals(spans, count);
  joint.seconds = totals.window;
  joint.rate = totals.aggregate;
  joint.rate_sum = totals.sum;
  joint.clock_uncertainty = totals.clock_uncertainty;
  std::vector<double> spent;
  std::size_t last = 0;
  for (std::size_t rank = 0; rank < spans.size(); rank++) {
    spent.push_back(spans[rank].spent);
    // Strictly later, so the lowest rank wins a tie: ends 5, 7, 7 give 1.
    if (spans[rank].end > spans[last].end) last = rank;
  }
  joint.last_rank = static_cast<int>(last);
  const results::Summary spread = results::summarize(spent);
  // Spent seconds 2, 2, 3 give 1.5; a zero median gives 1, avoiding the division.
  joint.slowest_to_median = spread.median > 0 ? spread.maximum / spread.median : 1;
  return joint;
}
