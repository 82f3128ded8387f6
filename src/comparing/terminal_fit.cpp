// Width by ioctl; the cut counts characters by their lead bytes.
#include "comparing/terminal_fit.hpp"

#include <sys/ioctl.h>

namespace compare {

std::size_t terminal_columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

std::string fit_to_columns(std::string_view text, std::size_t columns) {
  // The check for zero keeps the unsigned subtraction from wrapping round to a huge width.
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  std::size_t used = 0, end = 0;
  while (end < text.size()) {
    auto lead = static_cast<unsigned char>(text[end]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    std::size_t width = lead < 0x80 ? 1 : 2;
    // Stops before a character that does not fit whole. With 5 columns room is 4, so "ab" and one
    // two-byte character fill it and the next character is dropped.
    if (used + width > room) break;
    used += width;
    end += length;
  }
  // A multibyte character cut short at the end of the text can carry end past its size.
  if (end > text.size()) end = text.size();
  return std::string(text.substr(0, end));
}

}  // namespace compare
