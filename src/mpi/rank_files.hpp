// The files of one process of the MPI benchmark: names with its rank, so
// that every process works on its own files in the one shared directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/safety.hpp"

// "data-x86-64-Linux-rank-R.tmp": the file-handling cycles' name and the
// byte-wise test's file, which the bulk read reads.
std::string rank_scratch_name(std::int32_t rank);
// "data-x86-64-Linux-rank-R": the bulk write's copy.
std::string rank_copy_name(std::int32_t rank);

// The first name of this rank that holds something the run must not write
// to, and what it holds; nothing when both are free or regular files.
std::optional<NameInTheWay> rank_name_in_the_way(std::int32_t rank);
