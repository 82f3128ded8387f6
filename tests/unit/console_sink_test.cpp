// Standard output's one sink: bytes pass unchanged, the first failure is
// kept with its errno, and the listener hears of output before it goes out
// and of each flush.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "report/console_sink.hpp"

namespace {

// A console that takes limit bytes, then fails each write with error.
class short_console : public std::streambuf {
 public:
  short_console(std::size_t limit, int error) : limit_(limit), error_(error) {}
  std::string text;

 protected:
  int_type overflow(int_type c) override {
    if (text.size() >= limit_) {
      errno = error_;
      return traits_type::eof();
    }
    text += traits_type::to_char_type(c);
    return c;
  }
  int sync() override { return 0; }

 private:
  std::size_t limit_;
  int error_;
};

// Records what it heard, with the console's text at each moment.
struct recording_listener final : console_listener {
  std::ostringstream* console = nullptr;
  std::string heard;
  void before_output() override { heard += "<" + console->str() + ">"; }
  void after_flush() override { heard += "|"; }
};

TEST(ConsoleSink, PassesBytesAndTellsTheListenerFirst) {
  std::ostringstream console;
  std::streambuf* own = static_cast<std::ostream&>(console).rdbuf();
  recording_listener listener;
  listener.console = &console;
  {
    ConsoleSink sink(console);
    EXPECT_EQ(static_cast<std::ostream&>(console).rdbuf(), &sink);
    sink.listen(&listener);
    console << "ab" << std::endl;
    sink.listen(nullptr);
    console << 'c' << std::flush;
    EXPECT_EQ(sink.error(), 0);
  }
  EXPECT_EQ(static_cast<std::ostream&>(console).rdbuf(), own);
  EXPECT_EQ(console.str(), "ab\nc");
  // Before "ab" and before the line feed, each with nothing of it yet out;
  // then the flush.
  EXPECT_EQ(listener.heard, "<><ab>|");
}

TEST(ConsoleSink, KeepsTheFirstFailure) {
  short_console inner(3, ENOSPC);
  std::ostream console(&inner);
  ConsoleSink sink(console);
  console << "abcd" << std::flush;
  errno = EIO;
  console.clear();
  console << "e" << std::flush;
  EXPECT_EQ(sink.error(), ENOSPC);
  EXPECT_EQ(inner.text, "abc");
}

}  // namespace
