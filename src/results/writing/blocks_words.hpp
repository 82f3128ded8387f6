// The words and numbers of a paired-blocks figure, the same in the
// summary, the chart and the latency table: a verdict, a ratio, a
// duration, why a figure has no estimate, the stalls.
#pragma once

#include <string>
#include <vector>

#include "results/model/blocks_analysis.hpp"
#include "results/model/paired_blocks.hpp"

namespace results::blocks {

// "not started: 1.8 s left, its first stage needs about 4.4 s".
std::string not_started_words(const Unfinished& figure);

// What a figure without an estimate says instead of a verdict: "not
// started: ..." or "cut short: ..." when the time budget ended it, else
// "too few rounds (20 needed)".
std::string missing_cell(const FigureRow& figure, int directories);

// "Stalls (rounds in which a block took over 5 times its figure's median
// there): [1] 0, [2] 3.", from the stalls per directory.
std::string stalls_line(const std::vector<int>& stalls);

// The verdict's word for the ratio's direction, as comparison files and
// the JSON export's "verdict" keep it: "higher", "lower", "equal" or
// "undecided".
const char* verdict_word(Verdict verdict);

// What a ratio measures: a rate (a higher ratio, a faster directory) or a
// call's latency (a higher ratio, slower calls).
enum class RatioOf { rate, latency };

// The verdict in words that name the directory, group (1 for the
// reference): "[2] faster", "[2] slower", "equal" or "undecided".
std::string verdict_words(Verdict verdict, int group, RatioOf of);

// What an interval from low to high says of the directory: "[2] from
// 1.2% slower to 3.0% faster", "[2] 0.5% to 4.1% faster".
std::string range_words(double low, double high, int group, RatioOf of);

// verdict_words, or for an undecided verdict what holds whatever the true
// ratio: "undecided: +-3.1% reached, [2] from 1.2% slower to 5.0% faster,
// about 40 s more for +-1%" (the time that would bring the half-width to
// the precision aimed at, when it is not there and the time is known),
// or "undecided: the interval lies beyond the range of numbers".
std::string verdict_cell(const Estimate& estimate, double seconds_per_round, int group, RatioOf of,
                         double precision_percent);

// verdict_cell without the range words, for a line that gives the
// interval's numbers beside it (the chart's).
std::string compact_verdict_cell(const Estimate& estimate, double seconds_per_round, int group,
                                 RatioOf of, double precision_percent);

// A ratio or a bound: 3 decimals, or 3 significant digits when that would
// show a positive value as 0.000 or make a cell long; "-" when not finite.
std::string ratio_text(double value);

// ratio_text of one of the estimate's numbers, "-" for all of them when the
// estimate has no finite interval.
std::string bounded_text(const Estimate& estimate, double value);

// A percentage to one decimal: "3.1"; three significant digits past 1e9.
std::string percent_text(double value);

// A duration for people: "40 s", "12 min", "2.5 h".
std::string duration_text(double seconds);

}  // namespace results::blocks
