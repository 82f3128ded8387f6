// What a comparison of every process of an MPI job adds to one client's:
// process 0 runs the comparison and gives every step to the other
// processes, which follow it (the MPI program implements this; the
// one-client comparison has none). The comparison itself, its figures,
// estimate, files and summary are the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/block_peers.hpp"
#include "engine/block_runner.hpp"

namespace compare::blocks {

// A step process 0 takes, which every other process takes with it.
struct Order {
  enum Kind : std::int32_t {
    open_places,   // the work subdirectories follow (Clients::places)
    begin_figure,  // figure: the plan's index; its blocks are made
    calibrate,     // round 0
    round,         // number
    resume,        // count, number: the figure taken up again (new blocks)
    finish,        // nothing more: the others remove their places and end, and
                   // process 0 goes on once they have
  };
  Kind kind = finish;
  std::int32_t figure = 0;
  std::int32_t number = 0;
  std::int64_t count = 0;
};

class Clients {
 public:
  virtual ~Clients() = default;
  // The job's processes, and each one's host in rank order.
  virtual int processes() const = 0;
  virtual std::vector<std::string> hosts() const = 0;
  // Process 0 made a work subdirectory in every directory (labels and
  // paths in the comparison's order): every process makes and opens a
  // place of its own in each, and this returns process 0's places, or
  // the first problem any process found (naming its process, host and
  // directory), with nothing measured yet.
  virtual std::string places(const std::vector<std::string>& labels,
                             const std::vector<std::string>& work,
                             std::vector<engine::Place>& own) = 0;
  // Tells every other process the step process 0 takes next.
  virtual void order(const Order& order) = 0;
  // The hooks that make a block one of every process.
  virtual engine::BlockPeers* peers() = 0;
};

}  // namespace compare::blocks
