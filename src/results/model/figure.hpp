// The figures of one benchmark run: what was measured, by whom, in which unit.
#pragma once

#include <array>
#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/model/environment.hpp"

namespace results {

// The six measured operations, in the order the report prints them.
enum class Test {
  files_streams,      // file handling through streams ("Lower")
  files_descriptors,  // file handling through descriptors ("Higher")
  bytewise_write,
  bytewise_read,
  bulk_write,
  bulk_read,
};

inline constexpr std::array all_tests{Test::files_streams,  Test::files_descriptors,
                                      Test::bytewise_write, Test::bytewise_read,
                                      Test::bulk_write,     Test::bulk_read};

// single: one thread (or MPI process 0 alone); thread / rank: one thread or
// one MPI process; overall: the sum of their rates; aggregate: all of an MPI
// job's work over the time from the earliest start to the latest end.
// one_client and all_clients are the paired blocks of an MPI job: process
// 0 alone, and every process at once as the aggregate.
enum class Scope { single, thread, overall, rank, aggregate, one_client, all_clients };

// Whether figures of the scope carry a thread or rank number.
inline bool is_numbered(Scope scope) { return scope == Scope::thread || scope == Scope::rank; }

// Every quantity has one fixed unit, whatever the report printed.
enum class Quantity {
  seconds,            // time spent
  files_per_second,   // file-handling rate
  bytes_per_second,   // transfer rate (one access moves one byte)
  improvement,        // overall rate divided by the single-thread rate
  clock_uncertainty,  // how well an MPI job's clock offsets were known, for the aggregate span
};

struct FigureKey {
  Test test;
  Scope scope;
  int thread;  // the thread or rank number for a numbered scope, -1 otherwise
  Quantity quantity;
  auto operator<=>(const FigureKey&) const = default;
};

struct Figure {
  FigureKey key;
  double value;
  int line;  // where the report printed it, from 1
  // For a byte rate, the MB/sec figure the report printed beside it, when
  // it agrees: what the chart shows, as printed.
  std::optional<double> megabytes;
};

// When and where a run happened, as its results file's name tells.
struct RunStamp {
  std::string zone;  // the time-zone abbreviation, possibly empty
  std::string time;  // local time, "YYYY-MM-DDThh:mm:ss"
};

struct Run {
  std::string source;  // the file name as given
  std::optional<int> threads;
  std::optional<int> processes;    // of an MPI run
  std::vector<std::string> hosts;  // of an MPI run, by rank ("" when not told)
  std::optional<RunStamp> stamp;
  std::vector<Figure> figures;  // in report order
  // Where it ran, when its directory has an environment.json; shared by
  // the runs of the directory.
  std::shared_ptr<const Environment> environment;

  const Figure* find(const FigureKey& key) const;
};

// MB as the report counts it.
inline constexpr double bytes_per_megabyte = 1048576.0;

// "ulvane-yelb" or, for a report with a process count, "ulvane-yelb-mpi".
std::string_view program_name(const Run& run);

bool is_file_handling(Test test);
std::string_view test_name(Test test);
std::string_view test_title(Test test);  // "File handling through streams"
std::string_view scope_name(Scope scope);
std::string_view quantity_name(Quantity quantity);
std::string_view unit_name(Quantity quantity);

}  // namespace results
