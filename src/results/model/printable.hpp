// Untrusted text (file names, report lines, environment strings) made safe
// to show on one line. Every stage uses it: the parser quotes bad lines, the
// model names groups and environments, the writers print them.
#pragma once

#include <string>
#include <string_view>

namespace results {

// Valid UTF-8 is kept; control characters (C0, DEL, C1) and bidirectional
// controls become \n, \t, \r or \xHH per byte (U+202E as \xE2\x80\xAE), and
// so does every byte that does not belong to a valid UTF-8 character.
std::string printable(std::string_view text);

// printable(), with every backslash doubled as well, so that the text can
// be taken back exactly: \\ is a backslash, \n, \t and \r are LF, TAB
// and CR, and \xHH is the byte HH; nothing else follows a backslash.
std::string escaped(std::string_view text);

// printable(), cut to about max_bytes with "..." when longer.
std::string excerpt(std::string_view text, std::size_t max_bytes);

}  // namespace results
