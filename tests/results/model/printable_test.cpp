// Escaping of untrusted names for one-line messages.
#include <gtest/gtest.h>

#include "results/model/printable.hpp"

namespace {

TEST(Printable, EscapesWhatWouldBreakALine) {
  struct Case {
    std::string text;
    const char* shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"results @ UTC 2026\n.txt", "results @ UTC 2026\\n.txt"},
      {"tab\there\rbell\a", "tab\\there\\rbell\\x07"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},           // é and € kept
      {"bad \xC3 \xFF \xED\xA0\x80", "bad \\xC3 \\xFF \\xED\\xA0\\x80"},  // cut, invalid, surrogate
      {"c1 \xC2\x85 del \x7F", "c1 \\xC2\\x85 del \\x7F"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(results::printable(c.text), c.shown) << c.shown;
}

TEST(Printable, CutsLongTextAtACharacter) {
  EXPECT_EQ(results::excerpt("abcdef", 10), "abcdef");
  EXPECT_EQ(results::excerpt("abcdef", 3), "abc...");
  // The cut falls inside "é" (two bytes): it goes before it.
  EXPECT_EQ(results::excerpt("ab\xC3\xA9xyz", 3), "ab...");
}

}  // namespace
