// Names of the scratch files, relative to the working directory (the MPI
// program builds its per-process names from the same parts), and the words
// of the results files' names.
#pragma once

#include <string_view>

inline constexpr const char* scratch_name = "data-x86-64-Linux.tmp";
inline constexpr const char* copy_name = "data-x86-64-Linux";
inline constexpr const char* thread_stem = "data-x86-64-Linux-";
inline constexpr const char* thread_extension = ".tmp";

// Results files are named "results_ulvane_yelb_<tag> @ <zone> time
// <date>.txt", the tag telling which program wrote them; every program
// that names, finds or moves them takes these words from here.
inline constexpr char results_name_stem[] = "results_ulvane_yelb_";
inline constexpr char benchmark_results_tag[] = "mac";
inline constexpr char mpi_results_tag[] = "mpi";
// The start of every name the benchmark gives its results files.
inline constexpr char benchmark_results_prefix[] = "results_ulvane_yelb_mac";
static_assert([] {
  const std::string_view prefix = benchmark_results_prefix, stem = results_name_stem,
                         tag = benchmark_results_tag;
  return prefix.size() == stem.size() + tag.size() && prefix.starts_with(stem) &&
         prefix.ends_with(tag);
}());
