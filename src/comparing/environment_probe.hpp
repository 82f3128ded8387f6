// What can be learnt about a measured directory and the machine without
// running anything: its mount, its block device, the kernel, CPU and memory.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "results/model/environment.hpp"

namespace compare {

struct MountEntry {
  std::string mount_point, filesystem, source, options;
};

// The entry of /proc/self/mountinfo text that holds path: the longest
// mount point that is path or a parent of it, the last of equals (the one
// mounted on top). Mount points are unescaped (\040 is a space).
MountEntry mount_of(std::string_view mountinfo, const std::string& path);

// The model and rotational flag of the block device behind device number
// dev, from /sys (sys_root, normally "/sys"); empty and unknown for a
// memory file system or when /sys does not tell.
void describe_device(dev_t dev, const std::string& sys_root, results::Environment& environment);

// Everything but the threads, benchmark, banner and command line.
results::Environment probe_environment(const std::string& path, dev_t dev,
                                       std::uint64_t free_bytes);

}  // namespace compare
