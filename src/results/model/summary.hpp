// What a group's values of one figure look like: n, centre and spread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace results {

struct Summary {
  std::size_t n = 0;
  double median = 0;
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  double sd = 0;  // sample standard deviation (n - 1); NaN for one value
  double cv = 0;  // sd / mean in %; NaN for one value or a zero mean
};

// The values must be finite and at least one.
Summary summarize(std::span<const double> values);

// The summary's fields by name, in the order the tool writes them.
struct SummaryField {
  std::string_view name;
  double Summary::*member;  // nullptr for n
};
inline constexpr SummaryField summary_fields[] = {
    {"n", nullptr},
    {"median", &Summary::median},
    {"minimum", &Summary::minimum},
    {"maximum", &Summary::maximum},
    {"mean", &Summary::mean},
    {"sd", &Summary::sd},
    {"cv", &Summary::cv},
};

double field_value(const Summary& summary, const SummaryField& field);

}  // namespace results
