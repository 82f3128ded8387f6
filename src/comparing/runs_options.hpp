// The whole-run method's own settings.
#pragma once

#include <cstddef>
#include <string>

#include "comparing/plan.hpp"

namespace compare {

struct RunsOptions {
  std::size_t count = 0;  // runs per directory; 0 for the default
  Order order = Order::interleaved;
  std::string benchmark;  // empty: beside this program, else on PATH
};

}  // namespace compare
