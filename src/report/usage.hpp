// The answers of both benchmarks to a lone --help or --version: a short
// usage or the program's name and version, on standard output.
#pragma once

#include <ostream>

#include "common/info_request.hpp"

// Which program answers.
enum class usage_of { benchmark, mpi };

// Prints what was asked on out (nothing for info_request::none) and
// returns the exit status: 0, or exit_console_lost, with why on err, when
// out could not take the text.
int answer_info_request(info_request asked, usage_of program, std::ostream& out, std::ostream& err);
