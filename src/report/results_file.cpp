// The state of the benchmark's results file, as each report block leaves it.
#include "report/results_file.hpp"

#include <cerrno>
#include <ostream>

#include "state/state.hpp"

void note_results_file_state(const std::ostream& fout) {
  if (fout.good() || results_file_error != 0) return;
  results_file_error = errno != 0 ? errno : EIO;
}
