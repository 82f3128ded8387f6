// One word for a command line that a person pastes into a shell: the raw
// bytes of a name, quoted so that bash reads back exactly those bytes and
// so that the terminal showing the command never sees a control byte.
#pragma once

#include <string>
#include <string_view>

namespace compare {

// As it is when it holds only letters, digits and / . _ - + : , ; in
// single quotes when every byte is printable ASCII or a printable UTF-8
// character; else in bash's $'...' with \xNN for every other byte, \\ for
// a backslash and \' for a quote.
std::string shell_word(std::string_view raw);

}  // namespace compare
