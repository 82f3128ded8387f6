// Orders the figures of all runs for the flat writers.
#include "results/model/records.hpp"

#include <algorithm>
#include <optional>

namespace results {

namespace {

// What a run's records say of its thread and process counts: each MPI
// process runs one thread.
std::optional<int> threads_of(const Run& run) { return run.processes ? 1 : run.threads; }

// The host of rank of run, if the report named it.
std::optional<std::string_view> host_of(const Run& run, int rank) {
  // A negative rank is caught before the cast, which would turn it into a huge index. A rank past
  // the end of hosts, as with a run that lists none, gives nothing.
  if (rank < 0 || static_cast<std::size_t>(rank) >= run.hosts.size()) return std::nullopt;
  const std::string& host = run.hosts[static_cast<std::size_t>(rank)];
  // An empty name stands for a host the report did not tell, so it becomes absent and not an empty
  // text in the output.
  if (host.empty()) return std::nullopt;
  return host;
}

// A property every run of the group shares, if the group has runs and
// they do.
template <typename Get>
auto shared(const Group& group, Get get) -> decltype(get(group.runs.front())) {
  // This test must come before front(), which is undefined on an empty vector. Returning nullopt
  // here also means that get has to return an optional.
  if (group.runs.empty()) return std::nullopt;
  auto value = get(group.runs.front());
  for (const Run& run : group.runs) {
    // One run that differs makes the property absent: thread counts 2, 2 and 4 give nothing, 2, 2
    // and 2 give 2. Runs that all lack the property compare equal and give nothing as well.
    if (get(run) != value) return std::nullopt;
  }
  return value;
}

template <typename T>
FieldValue optional_field(const std::optional<T>& value) {
  // The monostate keeps an absent value apart from a zero or an empty text.
  if (!value) return std::monostate{};
  // The choice is made at compile time, since an int cannot be turned into a string_view. The text
  // branch yields a view, so the characters behind it must outlive the returned value.
  if constexpr (std::is_integral_v<T>) {
    return static_cast<long long>(*value);
  } else {
    return std::string_view(*value);
  }
}

// The fields that name the figure, from test to unit, into values.
void key_values(RecordValues& values, const FigureKey& key, std::string_view unit,
                std::optional<std::string_view> host) {
  values[column::test] = test_name(key.test);
  values[column::scope] = scope_name(key.scope);
  // Fields not set here or by the caller stay monostate, the variant's default. A figure of
  // another scope therefore has an absent thread, not thread 0.
  if (key.scope == Scope::thread) values[column::thread] = static_cast<long long>(key.thread);
  if (key.scope == Scope::rank) {
    // Under rank scope key.thread holds the process's rank, so it goes to the rank column and the
    // thread column stays absent.
    values[column::rank] = static_cast<long long>(key.thread);
    values[column::host] = optional_field(host);
  }
  values[column::quantity] = quantity_name(key.quantity);
  values[column::unit] = unit;
}

}  // namespace

// The records hold pointers into runs and their figures, so runs must outlive them and must not be
// changed meanwhile.
std::vector<Record> figure_records(const std::vector<Run>& runs) {
  std::vector<Record> records;
  for (const Run& run : runs) {
    // Marks where this run's records start, so that the sort below leaves earlier runs in place.
    // If the first run gave 3 records, the second is sorted from index 3 on.
    std::size_t first = records.size();
    for (const Figure& figure : run.figures) records.push_back(Record{&run, &figure});
    std::sort(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
              [](const Record& a, const Record& b) { return a.figure->key < b.figure->key; });
  }
  return records;
}

bool any_environment(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.environment) return true;
  }
  return false;
}

std::vector<StatisticRecord> statistic_records(const std::vector<Group>& groups,
                                               const std::vector<FigureStatistics>& statistics,
                                               Correction correction) {
  std::vector<StatisticRecord> records;
  for (std::size_t g = 0; g < groups.size(); g++) {
    for (const FigureStatistics& figure : statistics) {
      // The same index picks the group and its entry in figure.groups, so each figure needs one
      // entry per group, in the order of groups.
      const GroupFigure& here = figure.groups[g];
      // A group without a summary for this figure gets no records at all, not even an n of 0.
      if (!here.summary) continue;
      std::string_view unit = unit_name(figure.key.quantity);
      for (const SummaryField& field : summary_fields) {
        // The null member, which marks n, is tested first. The standard deviation falls through to
        // the figure's own unit, as the median does, while cv is relative and told in percent.
        std::string_view field_unit = field.member == nullptr        ? "runs"
                                      : field.member == &Summary::cv ? "%"
                                                                     : unit;
        records.push_back(
            {&groups[g], figure.key, field.name, field_unit, field_value(*here.summary, field)});
      }
      if (here.difference) {
        records.push_back(
            {&groups[g], figure.key, "median-change", "%", here.difference->change_percent});
        records.push_back(
            {&groups[g], figure.key, "p-value", "probability", here.difference->test.p_value});
        // A difference that was not tested has no corrected p-value to tell, and under another
        // correction the name p-holm would be wrong.
        if (here.difference->verdict != Verdict::not_tested && correction == Correction::holm) {
          records.push_back(
              {&groups[g], figure.key, "p-holm", "probability", here.difference->p_corrected});
        }
        if (const std::optional<RatioEstimate>& ratio = here.difference->ratio) {
          records.push_back({&groups[g], figure.key, "ratio", "ratio", ratio->ratio});
          // The two ends go out together or not at all, so a reader does not meet half an
          // interval.
          if (ratio->low && ratio->high) {
            records.push_back({&groups[g], figure.key, "ratio-low", "ratio", *ratio->low});
            records.push_back({&groups[g], figure.key, "ratio-high", "ratio", *ratio->high});
          }
        }
      }
    }
  }
  return records;
}

// Text fields are views into the run, so the result must not be used after the run is gone.
RecordValues record_values(const Record& record) {
  const Run& run = *record.run;
  RecordValues values;
  values[column::file] = std::string_view(run.source);
  values[column::program] = program_name(run);
  if (run.stamp) {
    values[column::time] = std::string_view(run.stamp->time);
    values[column::zone] = std::string_view(run.stamp->zone);
  }
  // For an MPI run with 4 processes this gives threads 1 and processes 4; for other runs processes
  // stays absent.
  values[column::threads] = optional_field(threads_of(run));
  values[column::processes] = optional_field(run.processes);
  const FigureKey& key = record.figure->key;
  // The host is looked up whatever the scope, but key_values uses it for a rank's figure alone, so
  // a thread number passed as rank here has no effect.
  key_values(values, key, unit_name(key.quantity), host_of(run, key.thread));
  values[column::value] = record.figure->value;
  return values;
}

RecordValues record_values(const StatisticRecord& record) {
  const Group& group = *record.group;
  RecordValues values;
  values[column::file] = std::string_view(group.label);
  values[column::program] = optional_field(
      shared(group, [](const Run& run) { return std::optional(program_name(run)); }));
  values[column::threads] = optional_field(shared(group, threads_of));
  values[column::processes] =
      optional_field(shared(group, [](const Run& run) { return run.processes; }));
  const int rank = record.key.thread;
  // The unit comes from the record and not from the quantity, because a statistic such as cv or
  // p-value has a unit of its own.
  key_values(values, record.key, record.unit,
             shared(group, [rank](const Run& run) { return host_of(run, rank); }));
  values[column::value] = record.value;
  return values;
}

}  // namespace results
