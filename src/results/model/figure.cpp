// Names of tests, scopes, quantities and units as the tool writes them: one
// table per enumeration, in the enumeration's order.
#include "results/model/figure.hpp"

#include <cstddef>

namespace results {

namespace {

struct TestNames {
  Test test;
  std::string_view name;
  std::string_view title;
};

// Sized by all_tests, so an extra row does not compile; a missing one leaves a zeroed entry at the
// end, which the order check below rejects.
constexpr std::array<TestNames, all_tests.size()> test_names{{
    {Test::files_streams, "files-streams", "File handling through streams"},
    {Test::files_descriptors, "files-descriptors", "File handling through descriptors"},
    {Test::bytewise_write, "bytewise-write", "Byte-wise write"},
    {Test::bytewise_read, "bytewise-read", "Byte-wise read"},
    {Test::bulk_write, "bulk-write", "Bulk write"},
    {Test::bulk_read, "bulk-read", "Bulk read"},
}};

struct ScopeNames {
  Scope scope;
  std::string_view name;
};

// The count is written by hand: a new scope needs a row at its enumerator's position and a larger
// count here.
constexpr std::array<ScopeNames, 7> scope_names{{
    {Scope::single, "single"},
    {Scope::thread, "thread"},
    {Scope::overall, "overall"},
    {Scope::rank, "rank"},
    {Scope::aggregate, "aggregate"},
    {Scope::one_client, "one-client"},
    {Scope::all_clients, "all-clients"},
}};

struct QuantityNames {
  Quantity quantity;
  std::string_view name;
  std::string_view unit;
};

constexpr std::array<QuantityNames, 5> quantity_names{{
    {Quantity::seconds, "time", "s"},
    {Quantity::files_per_second, "file-rate", "files/s"},
    {Quantity::bytes_per_second, "byte-rate", "bytes/s"},
    {Quantity::improvement, "improvement", "ratio"},
    {Quantity::clock_uncertainty, "clock-uncertainty", "s"},
}};

// Every table lists its enumeration in order, so a value is its own index.
template <typename Table, typename Member>
constexpr bool in_order(const Table& table, Member member) {
  // Swapping the first two scope rows would put thread, value 1, at index 0 and return false.
  for (std::size_t i = 0; i < table.size(); i++) {
    if (static_cast<std::size_t>(table[i].*member) != i) return false;
  }
  return true;
}
// A misplaced row stops the build here instead of giving a wrong name at run time.
static_assert(in_order(test_names, &TestNames::test));
static_assert(in_order(scope_names, &ScopeNames::scope));
static_assert(in_order(quantity_names, &QuantityNames::quantity));

// Looks up by position, which is right only because of the order checks above. A value beyond the
// table makes at() throw std::out_of_range.
template <typename Table, typename Enum>
const auto& entry(const Table& table, Enum value) {
  return table.at(static_cast<std::size_t>(value));
}

}  // namespace

// All four parts of the key must match, so a scope without numbers is found only with thread -1.
// The first match is returned, as a pointer that lasts while figures is unchanged.
const Figure* Run::find(const FigureKey& key) const {
  for (const Figure& figure : figures) {
    if (figure.key == key) return &figure;
  }
  return nullptr;
}

// Only the presence of a process count matters, not its value: a job of one process is still an
// MPI run.
std::string_view program_name(const Run& run) {
  return run.processes ? "ulvane-yelb-mpi" : "ulvane-yelb";
}

bool is_file_handling(Test test) {
  return test == Test::files_streams || test == Test::files_descriptors;
}

// These views point at string literals, so callers may keep them for the program's whole life.
std::string_view test_name(Test test) { return entry(test_names, test).name; }
std::string_view test_title(Test test) { return entry(test_names, test).title; }
std::string_view scope_name(Scope scope) { return entry(scope_names, scope).name; }
std::string_view quantity_name(Quantity quantity) { return entry(quantity_names, quantity).name; }
std::string_view unit_name(Quantity quantity) { return entry(quantity_names, quantity).unit; }

}  // namespace results
