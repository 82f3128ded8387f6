// The benchmark's run sequence, from start-up to the exit prompt.
#pragma once

#include "common/exit_status.hpp"

// Runs every phase in its fixed order and returns the exit status.
int run_benchmark();
