// A latency round's histograms as they travel between processes: only the
// non-empty cells, each as place, call, bucket, count and sum, so that a
// round's few hundred cells, not its tens of thousands, cross the network;
// and their exact merge (counts and sums add) into process 0's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/block_peers.hpp"

using RoundHistograms = engine::BlockPeers::Histograms;  // [place][call]

inline constexpr std::size_t cell_fields = 5;

// The round's non-empty cells, cell_fields numbers each.
std::vector<std::uint64_t> pack_cells(const RoundHistograms& round);

// Adds the packed cells of another process into round; a cell whose place,
// call or bucket the round does not have, and a last incomplete cell, are
// passed over (they come from elsewhere and are checked before they are
// trusted).
void add_cells(RoundHistograms& round, std::span<const std::uint64_t> cells);
