// A file-size limit (ulimit -f) would kill the process with SIGXFSZ at the
// first write beyond it, cutting the report short. Ignored, the signal
// turns that write into a failure with EFBIG, which the run tells like a
// full disk: the test whose write failed, or the results file not saved.
#pragma once

#include <csignal>

inline void fail_writes_beyond_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }
