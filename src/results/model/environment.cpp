// The one-line description of an environment, for tables and charts.
#include "results/model/environment.hpp"

#include <cstdio>

#include "results/model/concat.hpp"
#include "results/model/printable.hpp"

namespace results {

namespace {

// Divides as floating point, so fractions survive: 1610612736 bytes gives "1.5 GiB". Even the
// largest 64-bit count fits the buffer with room to spare.
std::string gibibytes(std::uint64_t bytes) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.1f GiB", static_cast<double>(bytes) / (1u << 30));
  return buffer;
}

// Writes the separator only between two parts that are both there, so an unknown part leaves no
// stray comma or semicolon behind.
void add(std::string& line, std::string_view separator, std::string_view part) {
  if (part.empty()) return;
  if (!line.empty()) line.append(separator);
  line.append(part);
}

}  // namespace

std::string environment_line(const Environment& e) {
  // The place is never empty, since an unknown file system is spelled out; the line therefore has
  // a beginning even when nothing else is known.
  std::string place = e.filesystem.empty() ? std::string("file system unknown") : e.filesystem;
  if (!e.mount_source.empty()) place = concat({place, " on ", e.mount_source});
  if (!e.mount_options.empty()) place = concat({place, " (", e.mount_options, ")"});
  add(place, ", ", e.device_model);
  // The first test asks whether the property is known, the dereference what it is; a known false
  // still prints "not rotational".
  if (e.rotational) add(place, ", ", *e.rotational ? "rotational" : "not rotational");
  if (e.free_bytes) add(place, ", ", concat({gibibytes(*e.free_bytes), " free"}));

  std::string line = place;
  add(line, "; ", e.kernel.empty() ? std::string() : concat({"Linux ", e.kernel}));
  std::string cpu = e.cpu_model;
  // With a count but no model this gives "4 x CPU"; with a model but no count the model stands
  // alone.
  if (e.cpus) cpu = concat({std::to_string(*e.cpus), " x ", cpu.empty() ? "CPU" : cpu});
  add(line, "; ", cpu);
  if (e.memory_bytes) add(line, "; ", concat({gibibytes(*e.memory_bytes), " memory"}));
  if (e.threads) {
    add(line, "; ", concat({std::to_string(*e.threads), *e.threads == 1 ? " thread" : " threads"}));
  }
  return printable(line);
}

}  // namespace results
