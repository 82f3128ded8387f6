// Names of the scratch files, relative to the working directory. The MPI
// program builds its per-process names from the same parts.
#pragma once

inline constexpr const char* scratch_name = "data-x86-64-Linux.tmp";
inline constexpr const char* copy_name = "data-x86-64-Linux";
inline constexpr const char* thread_stem = "data-x86-64-Linux-";
inline constexpr const char* thread_extension = ".tmp";
