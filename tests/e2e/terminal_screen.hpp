// What a program's run left on a pseudo-terminal, read as a person sees it:
// the screen after the bytes, the status line's drawings, and the bytes
// without them; and text masked so that runs at other times and in other
// directories compare equal. Shared by the benchmark's and the MPI
// program's terminal tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// The text with dir and every number masked.
std::string masked(std::string text, const std::filesystem::path& dir);

// What a terminal shows after these bytes, row by row: a carriage return
// goes to the row's start, a line feed to the next row, and ESC [ K erases
// to the end of the row. Any other control sequence is reported as text.
std::string screen(const std::string& bytes);

// Texts the status line drew: carriage return, text, erase to the end.
std::vector<std::string> drawn_lines(const std::string& bytes);

// The bytes with every drawing and erasure of the status line taken out.
std::string without_status(const std::string& bytes);

// Text as a terminal receives it (line feeds become carriage return and
// line feed).
std::string as_on_terminal(const std::string& text);

}  // namespace e2e
