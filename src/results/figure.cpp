// Names of tests, scopes, quantities and units as the tool writes them.
#include "results/figure.hpp"

namespace results {

// A linear search that returns the first figure with an equal key, or null when there is none. The
// pointer refers to the element inside figures, so it must not be used after that element is moved
// or removed.
const Figure* Run::find(const FigureKey& key) const {
  for (const Figure& figure : figures) {
    if (figure.key == key) return &figure;
  }
  return nullptr;
}

bool is_file_handling(Test test) {
  return test == Test::files_streams || test == Test::files_descriptors;
}

std::string_view test_name(Test test) {
  // There is no default label, so a compiler can warn when a new enumerator has no case. The "?"
  // after the switch answers a value outside the cases.
  switch (test) {
    case Test::files_streams:
      return "files-streams";
    case Test::files_descriptors:
      return "files-descriptors";
    case Test::bytewise_write:
      return "bytewise-write";
    case Test::bytewise_read:
      return "bytewise-read";
    case Test::bulk_write:
      return "bulk-write";
    case Test::bulk_read:
      return "bulk-read";
  }
  return "?";
}

std::string_view scope_name(Scope scope) {
  switch (scope) {
    case Scope::single:
      return "single";
    case Scope::thread:
      return "thread";
    case Scope::overall:
      return "overall";
  }
  return "?";
}

// Keep in step with unit_name, which switches on the same values: "file-rate" goes with "files/s",
// "byte-rate" with "bytes/s".
std::string_view quantity_name(Quantity quantity) {
  switch (quantity) {
    case Quantity::seconds:
      return "time";
    case Quantity::files_per_second:
      return "file-rate";
    case Quantity::bytes_per_second:
      return "byte-rate";
    case Quantity::improvement:
      return "improvement";
  }
  return "?";
}

std::string_view unit_name(Quantity quantity) {
  switch (quantity) {
    case Quantity::seconds:
      return "s";
    case Quantity::files_per_second:
      return "files/s";
    case Quantity::bytes_per_second:
      return "bytes/s";
    // An improvement has no dimension, hence a word in place of a unit.
    case Quantity::improvement:
      return "ratio";
  }
  return "?";
}

}  // namespace results
