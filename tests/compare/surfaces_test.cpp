// The pieces any way of comparing uses where it meets the outside: the
// shell word of the closing command (read back by bash), the progress
// line's cut to a terminal's width, counts on the command line, and the
// names of work subdirectories left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/files.hpp"
#include "comparing/count_option.hpp"
#include "comparing/leftovers.hpp"
#include "comparing/shell_word.hpp"
#include "comparing/terminal_fit.hpp"

namespace {

// What bash makes of the word: printf's %s of it, byte for byte.
std::string bash_reads(const std::string& word) {
  test_support::TempDir temp("shell-word");
  std::string script = (temp.path() / "script").string();
  std::ofstream(script) << "printf %s " << word << '\n';
  std::string command = "bash " + script;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  std::string out;
  char buffer[256];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  ::pclose(pipe);
  return out;
}

// A terminal shows the word without one control byte, C1 control or
// reordering character.
bool safe_on_a_terminal(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i++) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return false;
    }
    if (b == 0xE2 && text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 2]) >= 0xAA &&
        static_cast<unsigned char>(text[i + 2]) <= 0xAE) {
      return false;
    }
  }
  return true;
}

TEST(ShellWord, BashReadsBackTheRawBytesOfAnyName) {
  struct Case {
    std::string raw, word;  // word: the form expected, or empty to skip that check
  } cases[] = {
      {"/srv/out/disk-2", "/srv/out/disk-2"},
      {"with space", "'with space'"},
      {"it's", "'it'\\''s'"},
      {"caf\xC3\xA9", "'caf\xC3\xA9'"},
      {"/out/a\nb\x1B[2Jc", "$'/out/a\\x0Ab\\x1B[2Jc'"},
      {"back\\slash", "$'back\\\\slash'"},
      {"quote' and \t tab", "$'quote\\' and \\x09 tab'"},
      {"bad \xFF\xFE utf8", "$'bad \\xFF\\xFE utf8'"},
      {"c1 \xC2\x9B[2J", ""},
      {"bidi \xE2\x80\xAEtxt.exe", ""},
      {"$(touch nope) `x` ; | & * ? ~ ! #", ""},
  };
  for (const Case& c : cases) {
    std::string word = compare::shell_word(c.raw);
    if (!c.word.empty()) {
      EXPECT_EQ(word, c.word) << c.raw;
    }
    EXPECT_TRUE(safe_on_a_terminal(word)) << word;
    EXPECT_EQ(bash_reads(word), c.raw) << word;
  }
}

TEST(TerminalFit, ALineIsCutToFitNeverInsideACharacter) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string fitted;
  } cases[] = {
      {"run 1 of 4: disk", 80, "run 1 of 4: disk"},
      {"abcdef", 4, "abc"},  // one column kept free
      {"abc", 4, "abc"},
      {"abc", 0, ""},
      {"ab\xC3\xA9xy", 5, "ab\xC3\xA9"},  // wider characters count as two
      {"ab\xC3\xA9xy", 4, "ab"},          // never half a character
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4, "\xE6\x97\xA5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare::fit_to_columns(c.text, c.columns), c.fitted) << c.text << " " << c.columns;
  }
  EXPECT_GT(compare::terminal_columns(-1), 0u);
}

TEST(CountOption, DecimalDigitsOnly) {
  struct Case {
    const char* text;
    std::uint64_t value;  // 0: refused
    const char* problem;
  } cases[] = {
      {"6", 6, ""},
      {"010", 10, ""},
      {"100000", 100000, ""},
      {"1", 0, "Value 1 not in range (2 to 100000)"},
      {"100001", 0, "not in range"},
      {"99999999999999999999999", 0, "not in range"},
      {"1e1", 0, "Value 1e1 is not a whole number in decimal digits (2 to 100000)"},
      {"3.0", 0, "not a whole number"},
      {"0x10", 0, "not a whole number"},
      {"+5", 0, "not a whole number"},
      {"-5", 0, "not a whole number"},
      {" 5", 0, "not a whole number"},
      {"", 0, "not a whole number"},
      {"5\x1B[2J", 0, "Value 5\\x1B[2J is not"},
  };
  for (const Case& c : cases) {
    compare::CountReading reading = compare::read_count(c.text, 2, 100000);
    if (c.value != 0) {
      EXPECT_EQ(reading.value, c.value) << c.text;
      EXPECT_EQ(reading.problem, "") << c.text;
    } else {
      EXPECT_FALSE(reading.value) << c.text;
      EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << c.text << reading.problem;
    }
  }
}

TEST(Leftovers, WorkSubdirectoriesOfAGoneProcessAreFound) {
  struct Case {
    const char* name;
    pid_t owner;  // 0: not a work subdirectory
  } cases[] = {{".ulvane-yelb-compare-123", 123}, {".ulvane-yelb-compare-123-4", 123},
               {".ulvane-yelb-compare-", 0},      {".ulvane-yelb-compare-12x", 0},
               {".ulvane-yelb-compare-1-", 0},    {".ulvane-yelb-compare-1-2-3", 0},
               {".ulvane-yelb-compare-claim", 0}, {".ulvane-yelb-compare-99999999999999", 0},
               {"ulvane-yelb-compare-123", 0}};
  for (const Case& c : cases) {
    std::optional<pid_t> owner = compare::work_directory_owner(c.name);
    EXPECT_EQ(owner.value_or(0), c.owner) << c.name;
  }
  EXPECT_EQ(compare::work_directory_name(42, 3), ".ulvane-yelb-compare-42-3");
  EXPECT_EQ(compare::work_directory_name(42, 0), ".ulvane-yelb-compare-42");

  // A process that has ended, and this one, which has not.
  pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  test_support::TempDir temp("leftovers");
  namespace fs = std::filesystem;
  fs::create_directory(temp.path() / compare::work_directory_name(gone, 2));
  fs::create_directory(temp.path() / compare::work_directory_name(::getpid(), 1));
  fs::create_directory(temp.path() / "mine");
  EXPECT_EQ(
      compare::stale_leftovers(temp.path().string()),
      std::vector<std::string>{(temp.path() / compare::work_directory_name(gone, 2)).string()});
}

}  // namespace
