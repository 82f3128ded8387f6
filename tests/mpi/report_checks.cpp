// The report walked in order through the end-to-end tests' transcript
// reader, and the arithmetic each block's figures must satisfy.
#include "report_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../e2e/transcript.hpp"

namespace mpi_test {

namespace {

// Two figures printed with six significant digits may each be off by half
// a unit in their sixth digit.
constexpr double rounding = 1.2e-5;

// The next line's one figure, between before and after.
double figure(e2e::Transcript& in, const std::string& before, const std::string& after) {
  return in.numbers(before + "#" + after).at(0);
}

void expect_near(double actual, double expected, double tolerance, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << what << ": " << actual << " where " << expected << " was expected";
}

struct TestShape {
  const char* heading;    // nullptr for a test that continues a section
  double count;           // the fixed count its rate divides
  const char* direction;  // nullptr for file handling, else "Write" or "Read"
};

constexpr TestShape tests[] = {
    {"Power of Handling Files -- Lower", 524288, nullptr},
    {"Power of Handling Files -- Higher", 524288, nullptr},
    {"Low writing and reading speeds:", 12582912, "Write"},
    {nullptr, 12582912, "Read"},
    {"High writing and reading speeds:", 8388608, "Read"},
    {nullptr, 8388608, "Write"},
};

std::string spent_suffix(const TestShape& t) {
  return t.direction ? std::string(" Secs. to ") + t.direction + "." : " Secs.";
}

std::string speed_name(const TestShape& t) {
  return std::string(t.direction) == "Write" ? "writing" : "reading";
}

struct Span {
  double spent;
  double rate;
};

// Seconds and rate of one span (prefix "" or "Rank:N "); the rate must be
// the fixed count over the seconds, its MB figure the same rate.
Span read_span(e2e::Transcript& in, const TestShape& t, const std::string& prefix) {
  const double spent = figure(in, prefix + "The system spent: ", spent_suffix(t));
  double rate;
  if (!t.direction) {
    rate = figure(in, prefix + "The system could process ", " Files/sec.");
  } else {
    rate = figure(in, prefix + "It was: ", " Millions Accesses/sec.") * 1e6;
    const double mb = figure(in, "Conventionally, it was: ", " MB/sec.");
    expect_near(mb * 1048576, rate, rounding,
                prefix + "MB/sec of line " + std::to_string(in.position()));
  }
  expect_near(rate, t.count / spent, rounding,
              prefix + "rate of line " + std::to_string(in.position()));
  return {spent, rate};
}

// A total rate, in Files/sec or as millions with its MB line.
double read_total(e2e::Transcript& in, const TestShape& t, const std::string& kind,
                  const std::string& mb_kind) {
  if (!t.direction) return figure(in, kind + ", The system could process: ", " Files/sec.");
  const double rate =
      figure(in, kind + ", It was: ", std::string(" Millions Accesses/sec.to ") + t.direction) *
      1e6;
  const double mb =
      figure(in, "Conventionally, " + mb_kind + " " + speed_name(t) + " speed was: ", " MB/sec.");
  expect_near(mb * 1048576, rate, rounding,
              kind + " MB/sec of line " + std::to_string(in.position()));
  return rate;
}

void check_totals(e2e::Transcript& in, const TestShape& t, const std::vector<Span>& spans,
                  double baseline) {
  in.line("");
  const double overall = read_total(in, t, "Overall", "total");
  const double improvement = figure(in, "Multi-Process Improvements: ", " times.");
  const double window = figure(in, "Aggregate span: ", spent_suffix(t));
  const double uncertainty = figure(in, "Clock offsets known within: ", " Secs.");
  const double aggregate = read_total(in, t, "Aggregate", "aggregate");
  const double aggregate_improvement = figure(in, "Aggregate Improvements: ", " times.");
  in.line("");

  double sum = 0;
  double longest = 0;
  for (const Span& s : spans) {
    sum += s.rate;
    longest = std::max(longest, s.spent);
  }
  const std::string where = " before line " + std::to_string(in.position());
  expect_near(overall, sum, rounding, "overall, the sum of the processes' rates" + where);
  expect_near(improvement, overall / baseline, 2 * rounding, "overall improvement" + where);
  EXPECT_GE(window * (1 + rounding), longest)
      << "the aggregate span is shorter than a span" << where;
  // Clocks that disagree by hours give a window of hours when an offset is
  // wrong; staggered starts and ends add milliseconds.
  EXPECT_LT(window, longest + 5) << "the aggregate span exceeds the longest span" << where;
  EXPECT_GE(uncertainty, 0) << where;
  EXPECT_LT(uncertainty, 1) << "clocks of one machine" << where;
  expect_near(aggregate, spans.size() * t.count / window, rounding, "aggregate rate" + where);
  EXPECT_LE(aggregate, overall * (1 + rounding)) << "the aggregate exceeds the sum" << where;
  expect_near(aggregate_improvement, aggregate / baseline, 2 * rounding,
              "aggregate improvement" + where);
}

void walk(e2e::Transcript& in, const std::vector<std::string>& hosts) {
  in.line("Pravel :: Korundel Benchmark Ulvane Yelb, MPI Edition.");
  in.line("");
  in.line("Process(es): " + std::to_string(hosts.size()));
  for (std::size_t r = 0; r < hosts.size(); r++)
    in.line("Rank:" + std::to_string(r) + " Host: " + hosts[r]);
  in.line("");

  in.line("Process 0 alone:");
  in.line("");
  double baseline[std::size(tests)];
  for (std::size_t i = 0; i < std::size(tests); i++) {
    if (tests[i].heading) {
      in.line(tests[i].heading);
      in.line("");
    }
    baseline[i] = read_span(in, tests[i], "").rate;
    in.line("");
  }

  in.line("All processes together:");
  in.line("");
  for (std::size_t i = 0; i < std::size(tests); i++) {
    if (tests[i].heading) {
      in.line(tests[i].heading);
      in.line("");
    }
    std::vector<Span> spans;
    for (std::size_t r = 0; r < hosts.size(); r++)
      spans.push_back(read_span(in, tests[i], "Rank:" + std::to_string(r) + " "));
    check_totals(in, tests[i], spans, baseline[i]);
  }
  in.finished();
}

}  // namespace

void check_report(const std::vector<std::string>& lines, const std::vector<std::string>& hosts) {
  // A line that is not as expected stops the walk, so one fault gives one
  // message.
  e2e::Transcript in("MPI report", lines);
  try {
    walk(in, hosts);
  } catch (const e2e::Mismatch& mismatch) {
    ADD_FAILURE() << mismatch.what();
  }
}

}  // namespace mpi_test
