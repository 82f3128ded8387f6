// A pseudo-terminal in raw mode, for the tests that draw on one and read
// back exactly the bytes drawn.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

namespace test_support {

struct RawTerminal {
  int master = -1;    // non-blocking: the test reads what was drawn
  int terminal = -1;  // raw: bytes pass through unchanged
};

// A fresh pair; nothing where the machine gives no pseudo-terminal or the
// terminal cannot be set raw.
inline std::optional<RawTerminal> open_raw_terminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0) return std::nullopt;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return std::nullopt;
  }
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios raw{};
  if (terminal < 0 || tcgetattr(terminal, &raw) != 0) {
    if (terminal >= 0) close(terminal);
    close(master);
    return std::nullopt;
  }
  cfmakeraw(&raw);
  if (tcsetattr(terminal, TCSANOW, &raw) != 0) {
    close(terminal);
    close(master);
    return std::nullopt;
  }
  return RawTerminal{master, terminal};
}

}  // namespace test_support
