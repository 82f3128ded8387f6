// Escaping of untrusted names for one-line messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "results/model/printable.hpp"
#include "support.hpp"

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
      {"csi \xC2\x9B[2J", "csi \\xC2\\x9B[2J"},  // C1 (an 8-bit CSI); the block's ends:
      {"\xC2\x80\xC2\x9F\xC2\xA0", "\\xC2\\x80\\xC2\\x9F\xC2\xA0"},
      // Bidirectional controls, first and last of both blocks; their
      // neighbours (U+2029, U+202F, U+2065, U+206A) are kept.
      {"a\xE2\x80\xAA\xE2\x80\xAE.txt", "a\\xE2\\x80\\xAA\\xE2\\x80\\xAE.txt"},
      {"a\xE2\x81\xA6\xE2\x81\xA9.txt", "a\\xE2\\x81\\xA6\\xE2\\x81\\xA9.txt"},
      {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"cut \xE2\x80", "cut \\xE2\\x80"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(results::printable(c.text), c.shown) << c.shown;
}

// The CSV export's form: what printable() escapes, and backslashes
// doubled, so that a name written with "\\n" in it is not taken for one
// that had a newline there.
TEST(Printable, EscapedTextCanBeTakenBack) {
  struct Case {
    std::string text;
    const char* shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"results @ UTC 2026\n.txt", "results @ UTC 2026\\n.txt"},
      {"back\\slash\\", "back\\\\slash\\\\"},
      {"written \\n and \\x41", "written \\\\n and \\\\x41"},
      {"tab\there\rbell\a", "tab\\there\\rbell\\x07"},
      {"caf\xC3\xA9 bad \xFF", "caf\xC3\xA9 bad \\xFF"},
      {"bidi \xE2\x80\xAE c1 \xC2\x85", "bidi \\xE2\\x80\\xAE c1 \\xC2\\x85"},
      {std::string("nul\0\\\0", 6), "nul\\x00\\\\\\x00"},
  };
  for (const Case& c : cases) {
    const std::string shown = results::escaped(c.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(results_test::recovered_text(shown), c.text) << c.shown;
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char b) {
      return static_cast<unsigned char>(b) < 0x20 || b == 0x7F;
    })) << c.shown;
  }
}

TEST(Printable, CutsLongTextAtACharacter) {
  EXPECT_EQ(results::excerpt("abcdef", 10), "abcdef");
  EXPECT_EQ(results::excerpt("abcdef", 3), "abc...");
  // The cut falls inside "é" (two bytes): it goes before it.
  EXPECT_EQ(results::excerpt("ab\xC3\xA9xyz", 3), "ab...");
}

}  // namespace
