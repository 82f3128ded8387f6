// Medians and counts over each all-clients figure's blocks.
#include "results/model/stragglers.hpp"

#include <algorithm>
#include <map>

#include "results/model/summary.hpp"

namespace results::blocks {

// Turns an MPI job's all-clients blocks into one row per test and directory. For each pair it
// scans the blocks, gathering two lists of ratios and a tally of last endings per host, then
// reduces the lists to medians and ranks the tally. A pair without matching blocks gives no row,
// so summarize is not handed an empty list.
std::vector<Stragglers> find_stragglers(const BlocksComparison& comparison) {
  std::vector<Stragglers> found;
  if (comparison.processes <= 0) return found;
  std::vector<std::string> hosts = comparison.hosts;
  std::sort(hosts.begin(), hosts.end());
  hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
  for (Test test : all_tests) {
    for (std::size_t group = 0; group < comparison.directories.size(); group++) {
      const std::string& directory = comparison.directories[group];
      std::vector<double> shares, spreads;
      std::map<std::string, int> last;
      // Starting from 0 puts hosts that never ended last into ended_last too.
      for (const std::string& host : hosts) last[host] = 0;
      for (const Block& block : comparison.blocks) {
        if (block.test != test || block.scope != Scope::all_clients || block.round < 1 ||
            block.directory != directory) {
          continue;
        }
        if (block.rate_sum > 0) shares.push_back(block.rate / block.rate_sum);
        spreads.push_back(block.slowest_to_median);
        if (block.last_rank >= 0 &&
            static_cast<std::size_t>(block.last_rank) < comparison.hosts.size()) {
          last[comparison.hosts[static_cast<std::size_t>(block.last_rank)]]++;
        }
      }
      if (spreads.empty()) continue;
      Stragglers row;
      row.test = test;
      row.directory = directory;
      row.group = group;
      row.blocks = static_cast<int>(spreads.size());
      row.aggregate_to_sum = shares.empty() ? 0 : summarize(shares).median;
      row.longest_to_median = summarize(spreads).median;
      for (const auto& [host, blocks] : last) row.ended_last.push_back({host, blocks});
      // The map yields hosts by name, and the stable sort keeps that order among equal counts.
      std::stable_sort(row.ended_last.begin(), row.ended_last.end(),
                       [](const HostEnds& a, const HostEnds& b) { return a.blocks > b.blocks; });
      // Doubling avoids integer division: 3 of 5 blocks gives 6 > 5 and names the host, 2 of 4
      // gives 4 > 4 and names none.
      if (hosts.size() > 1 && !row.ended_last.empty() &&
          2 * row.ended_last.front().blocks > row.blocks) {
        row.mostly_last = row.ended_last.front().host;
      }
      found.push_back(std::move(row));
    }
  }
  return found;
}

}  // namespace results::blocks
