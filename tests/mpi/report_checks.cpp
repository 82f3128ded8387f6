// A reader that walks the report in order, and the arithmetic each block's
// figures must satisfy.
#include "report_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace mpi_test {

namespace {

// Two figures printed with six significant digits may each be off by half
// a unit in their sixth digit.
constexpr double rounding = 1.2e-5;

struct Stop {};

// The report's lines in order; a line that is not as expected fails the
// test and stops the walk, so one fault gives one message.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& lines) : lines_(lines) {}

  void exact(const std::string& text) {
    const std::string& line = next(text);
    if (line != text) fail(text, line);
  }

  // The number between before and after on the next line.
  double figure(const std::string& before, const std::string& after) {
    const std::string pattern = before + "#" + after;
    const std::string& line = next(pattern);
    if (line.size() <= before.size() + after.size() || !line.starts_with(before) ||
        !line.ends_with(after))
      fail(pattern, line);
    const std::string number =
        line.substr(before.size(), line.size() - before.size() - after.size());
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(value)) fail(pattern, line);
    return value;
  }

  bool done() const { return at_ == lines_.size(); }
  std::size_t line() const { return at_; }

 private:
  const std::string& next(const std::string& expected) {
    if (at_ >= lines_.size()) {
      ADD_FAILURE() << "the report ends where \"" << expected << "\" was expected";
      throw Stop{};
    }
    return lines_[at_++];
  }
  [[noreturn]] void fail(const std::string& expected, const std::string& line) {
    ADD_FAILURE() << "report line " << at_ << ": expected \"" << expected << "\", got \"" << line
                  << "\"";
    throw Stop{};
  }

  const std::vector<std::string>& lines_;
  std::size_t at_ = 0;
};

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
Span read_span(Reader& in, const TestShape& t, const std::string& prefix) {
  const double spent = in.figure(prefix + "The system spent: ", spent_suffix(t));
  double rate;
  if (!t.direction) {
    rate = in.figure(prefix + "The system could process ", " Files/sec.");
  } else {
    rate = in.figure(prefix + "It was: ", " Millions Accesses/sec.") * 1e6;
    const double mb = in.figure("Conventionally, it was: ", " MB/sec.");
    expect_near(mb * 1048576, rate, rounding,
                prefix + "MB/sec of line " + std::to_string(in.line()));
  }
  expect_near(rate, t.count / spent, rounding,
              prefix + "rate of line " + std::to_string(in.line()));
  return {spent, rate};
}

// A total rate, in Files/sec or as millions with its MB line.
double read_total(Reader& in, const TestShape& t, const std::string& kind,
                  const std::string& mb_kind) {
  if (!t.direction) return in.figure(kind + ", The system could process: ", " Files/sec.");
  const double rate =
      in.figure(kind + ", It was: ", std::string(" Millions Accesses/sec.to ") + t.direction) * 1e6;
  const double mb =
      in.figure("Conventionally, " + mb_kind + " " + speed_name(t) + " speed was: ", " MB/sec.");
  expect_near(mb * 1048576, rate, rounding, kind + " MB/sec of line " + std::to_string(in.line()));
  return rate;
}

void check_totals(Reader& in, const TestShape& t, const std::vector<Span>& spans, double baseline) {
  in.exact("");
  const double overall = read_total(in, t, "Overall", "total");
  const double improvement = in.figure("Multi-Process Improvements: ", " times.");
  const double window = in.figure("Aggregate span: ", spent_suffix(t));
  const double uncertainty = in.figure("Clock offsets known within: ", " Secs.");
  const double aggregate = read_total(in, t, "Aggregate", "aggregate");
  const double aggregate_improvement = in.figure("Aggregate Improvements: ", " times.");
  in.exact("");

  double sum = 0;
  double longest = 0;
  for (const Span& s : spans) {
    sum += s.rate;
    longest = std::max(longest, s.spent);
  }
  const std::string where = " before line " + std::to_string(in.line());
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

void walk(Reader& in, const std::vector<std::string>& hosts) {
  in.exact("Pravel :: Korundel Benchmark Ulvane Yelb, MPI Edition.");
  in.exact("");
  in.exact("Process(es): " + std::to_string(hosts.size()));
  for (std::size_t r = 0; r < hosts.size(); r++)
    in.exact("Rank:" + std::to_string(r) + " Host: " + hosts[r]);
  in.exact("");

  in.exact("Process 0 alone:");
  in.exact("");
  double baseline[std::size(tests)];
  for (std::size_t i = 0; i < std::size(tests); i++) {
    if (tests[i].heading) {
      in.exact(tests[i].heading);
      in.exact("");
    }
    baseline[i] = read_span(in, tests[i], "").rate;
    in.exact("");
  }

  in.exact("All processes together:");
  in.exact("");
  for (std::size_t i = 0; i < std::size(tests); i++) {
    if (tests[i].heading) {
      in.exact(tests[i].heading);
      in.exact("");
    }
    std::vector<Span> spans;
    for (std::size_t r = 0; r < hosts.size(); r++)
      spans.push_back(read_span(in, tests[i], "Rank:" + std::to_string(r) + " "));
    check_totals(in, tests[i], spans, baseline[i]);
  }
  EXPECT_TRUE(in.done()) << "lines after the last total, from line " << in.line();
}

}  // namespace

void check_report(const std::vector<std::string>& lines, const std::vector<std::string>& hosts) {
  Reader in(lines);
  try {
    walk(in, hosts);
  } catch (const Stop&) {
  }
}

}  // namespace mpi_test
