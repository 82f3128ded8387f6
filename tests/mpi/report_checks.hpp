// The whole report of an MPI run, line by line, with the arithmetic of
// every figure: rates from the fixed counts, both totals and the
// improvements.
#pragma once

#include <string>
#include <vector>

namespace mpi_test {

// Checks the report lines (console-only lines taken out) of a run whose
// processes ran on hosts (one per rank), adding a test failure for each
// line or figure that is wrong.
void check_report(const std::vector<std::string>& lines, const std::vector<std::string>& hosts);

}  // namespace mpi_test
