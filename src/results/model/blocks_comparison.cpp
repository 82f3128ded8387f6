// Signal names as the comparison's files and summary give them.
#include "results/model/blocks_comparison.hpp"

#include <csignal>

namespace results::blocks {

std::string signal_name(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

}  // namespace results::blocks
