// One all-clients block from every process's span: the window from the
// earliest start to the latest end on process 0's clock, the aggregate
// over it and the sum of the rates (totals.hpp, as the fixed sequence
// totals its tests), the process that ended last and how much longer the
// longest span was than the median one, or the first failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/block_peers.hpp"
#include "mpi/span_record.hpp"

// spans: one per process in rank order, start and end on process 0's
// clock; failures: each process's own text, if it has one; hosts: each
// process's host. A process that failed, or whose span could not be timed,
// makes the block a failure naming the first such process and its host.
engine::JointBlock join_spans(const std::vector<SpanRecord>& spans, double count,
                              const std::vector<std::optional<std::string>>& failures,
                              const std::vector<std::string>& hosts);

// "process R on HOST": how a message names a process.
std::string process_on_host(std::size_t rank, const std::vector<std::string>& hosts);
