// Names of a process's files and the check that nothing stands at them.
#include "mpi/rank_files.hpp"

#include "common/file_names.hpp"

namespace {
constexpr const char* rank_stem = "-rank-";
}

std::string rank_scratch_name(std::int32_t rank) {
  return std::string(copy_name) + rank_stem + std::to_string(rank) + thread_extension;
}

std::string rank_copy_name(std::int32_t rank) {
  return std::string(copy_name) + rank_stem + std::to_string(rank);
}

std::optional<NameInTheWay> rank_name_in_the_way(std::int32_t rank) {
  for (const std::string& name : {rank_scratch_name(rank), rank_copy_name(rank)})
    if (auto found = name_in_the_way(name)) return found;
  return std::nullopt;
}
