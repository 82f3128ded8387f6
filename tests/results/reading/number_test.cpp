// Numbers as printf %g prints them, and the exact decimal rescaling that
// turns millions of accesses into bytes per second.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "results/reading/number.hpp"

namespace {

using results::format_number;
using results::parse_count;
using results::parse_number;
using results::parse_scaled;

// Checks the conversions between text and double or int by fixed examples, each group calling one
// or two of the four functions directly. The parsing functions return an empty optional for a word
// they can't read in full, so a leading blank or trailing letters make the whole word bad.
// Infinity and NaN count as readable numbers, and format_number is checked by parsing its text
// back.
TEST(Numbers, ReadsWhatPrintfGPrints) {
  struct Case {
    const char* word;
    double value;
  } cases[] = {{"54052.3", 54052.3},
               {"8.38861e+06", 8.38861e6},
               {"4.71e-07", 4.71e-7},
               {"0", 0},
               {"-2.5", -2.5}};
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.word), c.value) << c.word;
  EXPECT_EQ(parse_number("inf"), std::numeric_limits<double>::infinity());
  // NaN is unequal even to itself, so EXPECT_EQ can't be used here.
  EXPECT_TRUE(std::isnan(parse_number("-nan").value()));
  for (const char* bad : {"", "1.2.3", "12abc", "e5", " 1", "0x"}) {
    EXPECT_EQ(parse_number(bad), std::nullopt) << bad;
  }
}

TEST(Numbers, ScalesMillionsToExactBytes) {
  struct Case {
    const char* word;
    double bytes;
  } cases[] = {{"0.56665", 566650},         {"245.62", 245620000}, {"1.78102e+07", 1.78102e13},
               {"4.29085e+06", 4.29085e12}, {"0.000001", 1},       {"0.0927036", 92703.6},
               {"3.67459e-05", 36.7459}};
  // Multiplying by 1e6 would round a second time and miss some of these.
  for (const Case& c : cases) EXPECT_EQ(parse_scaled(c.word, 6), c.bytes) << c.word;
  EXPECT_EQ(format_number(parse_scaled("0.56665", 6).value()), "566650");
  EXPECT_EQ(parse_scaled("inf", 6), std::numeric_limits<double>::infinity());
  // An exponent without digits spoils the word, although "1" alone would be readable.
  EXPECT_EQ(parse_scaled("1e", 6), std::nullopt);
}

TEST(Numbers, CountsAreNonNegativeInts) {
  EXPECT_EQ(parse_count("0"), 0);
  EXPECT_EQ(parse_count("127"), 127);
  // 99999999999 has only digits but does not fit a 32-bit int, so it is refused and not wrapped.
  for (const char* bad : {"", "-1", "1.5", "99999999999", "3x"}) {
    EXPECT_EQ(parse_count(bad), std::nullopt) << bad;
  }
}

TEST(Numbers, FormatsTheShortestExactText) {
  for (double value : {566650.0, 0.1, 1.78102e13, 2.1122e11, 9.69964}) {
    // Equality after the round trip shows that the text lost no bits.
    EXPECT_EQ(parse_number(format_number(value)), value) << value;
  }
  EXPECT_EQ(format_number(0.1), "0.1");
  EXPECT_EQ(format_number(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format_number(std::nan("")), "nan");
}

}  // namespace
