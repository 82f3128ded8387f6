// The benchmark's run sequence, from start-up to the exit prompt.
#pragma once

// Runs every phase in its fixed order and returns the exit status (0).
int run_benchmark();
