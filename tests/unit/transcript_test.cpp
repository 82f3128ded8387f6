// The end-to-end tests' line templates: numbers must be printed exactly as
// %g prints them, and fixed text must match exactly.
#include <gtest/gtest.h>

#include "../e2e/transcript.hpp"

namespace {

TEST(LineTemplate, MatchesAndCapturesNumbers) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
    std::vector<double> values;
  } cases[] = {
      {"The system spent: # Secs.", "The system spent: 9.69964 Secs.", true, {9.69964}},
      {"Thread:@ It was: # x", "Thread:12 It was: 1.25829e+07 x", true, {12, 1.25829e+07}},
      {"# MB", "inf MB", true, {std::numeric_limits<double>::infinity()}},
      {"# MB", "1e-05 MB", true, {1e-05}},
      // Not as %g prints: too many digits, trailing zeros, missing exponent digit.
      {"# MB", "9.699641 MB", false, {}},
      {"# MB", "2.50 MB", false, {}},
      {"# MB", "1e+6 MB", false, {}},
      {"Thread:@ x", "Thread:07 x", false, {}},
      {"The system spent: # Secs.", "The system spent: 9.69964 Secs", false, {}},
      {"The system spent: # Secs.", "The system spent:  9.69964 Secs.", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<double> values;
    EXPECT_EQ(e2e::match_template(c.pattern, c.text, values), c.matches) << c.text;
    if (c.matches) {
      EXPECT_EQ(values, c.values) << c.text;
    }
  }
}

TEST(Transcript, ReportsWhereTheTextDiffers) {
  e2e::Transcript t("console", {"a", "b"});
  t.line("a");
  try {
    t.line("c");
    FAIL() << "no mismatch reported";
  } catch (const e2e::Mismatch& m) {
    EXPECT_STREQ(m.what(), "console line 2: expected \"c\", got \"b\"");
  }
  EXPECT_THROW(t.finished(), e2e::Mismatch);
}

}  // namespace
