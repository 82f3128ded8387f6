// Whether the calling thread is writing a console line from inside a timed
// span ("Unable to open file"). Such a line must not wait on anything
// outside the span: whatever guards the console (the live status line on a
// terminal) lets it through at once.
#pragma once

inline thread_local bool console_line_inside_span = false;
