// Tables of paired blocks with known answers, shared by the tests of the
// estimate, the summary, the files and the chart.
#pragma once

#include <string>
#include <vector>

#include "results/model/blocks_comparison.hpp"

namespace results_test {

// A first stage of log ratios for this many directories (2 or 3): ten
// batches of one turn (2 or 3 rounds), of mean 0.2 and 0 in turn, so the
// mean is 0.1 and the batch means lie 0.1 either side; one round's
// variance is 10 * 0.01 / 9 times the batch's length (1/45 for two
// directories, 1/30 for three), and the standard error of the mean 1/30
// either way.
std::vector<double> hand_series(double shift = 0, int directories = 2);

// Blocks for these directories whose rounds have the given log ratios
// (directory i at i times each). The reference's two blocks have rates 50
// and 200 (mean log rate ln 100, where the log of the mean rate would be
// ln 125); each other directory's two blocks lie 0.05 either side of its
// level. Round 0 is wild, to show that it is left out. Each block counts
// 1000 (files or bytes); a team block's rate is that of its threads
// alike, threads x 1000 / seconds.
std::vector<results::blocks::Block> blocks_table(const std::vector<double>& log_ratios,
                                                 const std::vector<std::string>& directories,
                                                 results::Test test = results::Test::files_streams,
                                                 results::Scope scope = results::Scope::single,
                                                 int threads = 1);

// The text with every run of spaces squeezed to one, to compare table
// rows without their padding.
std::string squeezed(const std::string& text);

}  // namespace results_test
