// The paired-blocks method's own settings.
#pragma once

namespace compare::blocks {

struct BlocksOptions {
  double block_seconds = 0.05;  // the length a block is scaled to
  double time_seconds = 300;    // the whole comparison's budget, in wall time
  double precision = 5;         // %, the half-width aimed at
  double margin = 0;            // %, within which two directories count as equal
  bool latency = false;         // latency figures after the rate figures
};

}  // namespace compare::blocks
