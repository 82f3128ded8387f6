// Reads a paired-blocks comparison's files back as untrusted input:
// comparison.json checked field by field, blocks.csv row by row. Files are
// bounded in size and never read through a symbolic link; memory grows
// with the rows kept, never with a number written in them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/blocks_comparison.hpp"
#include "results/reading/csv_table.hpp"

namespace results::blocks {

// The first line of blocks.csv, which holds one row per block; files
// written before the rounds' wall time was recorded lack its last column.
inline constexpr std::string_view blocks_csv_header =
    "directory,test,scope,round,position,count,seconds,rate,round_seconds";
inline constexpr std::string_view blocks_csv_header_without_round_seconds =
    "directory,test,scope,round,position,count,seconds,rate";
// An MPI job's comparison adds what its all-clients blocks tell beyond
// their aggregate (results::blocks::Block).
inline constexpr std::string_view blocks_csv_header_of_clients =
    "directory,test,scope,round,position,count,seconds,rate,round_seconds,rate_sum,last_rank,"
    "slowest_to_median,clock_uncertainty";
// The most processes a comparison of an MPI job may name.
inline constexpr int max_processes = 65536;

// Far beyond what a day of blocks writes.
inline constexpr std::size_t max_blocks_csv_bytes = std::size_t{256} << 20;
inline constexpr std::size_t max_comparison_json_bytes = std::size_t{1} << 20;
inline constexpr std::size_t max_directories = 64;
inline constexpr std::size_t max_label_bytes = 255;
// Rows refused are counted; this many of them are told one by one.
inline constexpr std::size_t max_told_rows = 10;

// Whether the label can name a folder directly in OUT: 1 to 255 bytes, no
// slash, no NUL, not "." or "..".
bool is_folder_label(std::string_view label);

// comparison.json's settings, directories, signal and overruns (no blocks,
// no environments); nothing, with the reason in problem, when it is not
// JSON (cut short, a number that is not finite, or where it breaks off),
// not an object, not of method "blocks", or a field is missing, of the
// wrong type, not finite or out of range. Unknown fields are passed over.
std::optional<BlocksComparison> parse_comparison_json(std::string_view text, std::string& problem);

// blocks.csv's blocks, and the rows left out (max_told_rows of them told).
using BlocksTable = CsvTable<Block>;

// A team block's rate is the sum of its threads' rates over the longest
// thread's seconds: at least threads x count / seconds, and taken to be at
// most this many times that (the threads' spans differing, on average, by
// no more than this factor).
inline constexpr double max_team_rate_factor = 1e4;
// How far a rate may lie from what its count and seconds give: the
// rounding of numbers written to six or seven digits.
inline constexpr double rate_rounding = 1e-5;

// The rows of blocks.csv that are blocks of these directories: exactly the
// header, then eight fields a row (RFC 4180 quoting, the directory's label
// with its spreadsheet guard), a known directory at a position that is
// its own in the round's order, a known test, scope single or overall,
// counts and round numbers in range, seconds and rate finite and
// positive, a rate its count and seconds bear out (threads: the team's
// size), and the round's wall time, when the file has it, finite and not
// negative (0: not known). A row that repeats an earlier block's test, scope, round
// and position is left out, as is every unusable row.
BlocksTable parse_blocks_csv(std::string_view text, const std::vector<std::string>& directories,
                             int threads, int processes = 0);

// Whether the directory holds an entry named comparison.json, of any
// kind: such a folder is a blocks comparison's, read as one or refused
// as one, never taken for a folder of results files.
bool holds_comparison_json(const std::string& directory);

struct LoadedComparison {
  std::optional<BlocksComparison> comparison;
  // "FILE: reason" lines, printable: the reason there is no comparison,
  // rows left out of blocks.csv, environments that could not be read.
  std::vector<std::string> problems;
};

// The comparison in directory OUT: comparison.json, blocks.csv and each
// directory's OUT/<label>/environment.json.
LoadedComparison load_blocks_comparison(const std::string& directory);

}  // namespace results::blocks
