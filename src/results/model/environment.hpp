// Where a group of runs was measured, as ulvane-yelb-compare records it in
// the group's environment.json: the directory's file system and device, and
// the machine, thread count and benchmark of the runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace results {

struct Environment {
  std::string directory;      // the measured directory, absolute
  std::string filesystem;     // its mount's type, e.g. "ext4"
  std::string mount_source;   // e.g. "/dev/vda1"
  std::string mount_options;  // e.g. "rw,relatime"
  std::string mount_point;
  std::string device_model;                 // the block device's model, empty when none
  std::optional<bool> rotational;           // of that device, when known
  std::optional<std::uint64_t> free_bytes;  // in the directory's file system, before the runs
  std::string kernel;                       // release, e.g. "6.1.0-28-amd64"
  std::string cpu_model;
  std::optional<std::uint64_t> cpus;          // online processors
  std::optional<std::uint64_t> memory_bytes;  // total memory
  std::optional<std::uint64_t> threads;       // threads each run used
  std::string benchmark;                      // the benchmark's path
  std::string banner;                         // its banner line, from the first run
  std::string command_line;                   // of the comparison, shell-quoted
};

// One printable line: "ext4 on /dev/vda1 (rw,relatime), QEMU HARDDISK, not
// rotational, 12.3 GiB free; Linux 6.1.0; 2 x Intel Xeon; 23.4 GiB memory;
// 1 thread". Parts that are unknown are left out.
std::string environment_line(const Environment& environment);

}  // namespace results
