// Start-up step of the run: the thread count.
#pragma once

// Reads the requested thread count into threads_f, and the team size into
// threads (common/thread_count.hpp); makes that the fixed team size of
// every later parallel region (dynamic adjustment off, so the runtime
// cannot shrink a team).
void configure_threads();
