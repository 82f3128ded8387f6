// Packing and adding the cells of a latency round.
#include "mpi/cell_lists.hpp"

std::vector<std::uint64_t> pack_cells(const RoundHistograms& round) {
  std::vector<std::uint64_t> packed;
  for (std::size_t p = 0; p < round.size(); p++) {
    for (std::size_t c = 0; c < round[p].size(); c++) {
      const auto& cells = round[p][c].cells;
      for (std::size_t b = 0; b < cells.size(); b++) {
        if (cells[b].count == 0) continue;
        // These five must stay in the order add_cells reads them, and number cell_fields.
        packed.insert(packed.end(), {p, c, b, cells[b].count, cells[b].sum_ns});
      }
    }
  }
  return packed;
}

void add_cells(RoundHistograms& round, std::span<const std::uint64_t> cells) {
  // With 12 numbers, cells start at 0 and 5; at 10, 15 <= 12 fails and two are left over.
  for (std::size_t at = 0; at + cell_fields <= cells.size(); at += cell_fields) {
    const std::uint64_t p = cells[at], c = cells[at + 1], b = cells[at + 2];
    // The order matters: p is checked before round[p] is indexed, and c before round[p][c].
    if (p >= round.size() || c >= round[p].size() || b >= round[p][c].cells.size()) continue;
    round[p][c].cells[b] += results::latency::Cell{cells[at + 3], cells[at + 4]};
  }
}
