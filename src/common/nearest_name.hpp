// The name a mistyped one most likely meant, for the programs' usage
// errors ("unknown option --thread, did you mean --threads?"). Plain C++:
// the command-line library of each program hands it the names it knows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nearest_detail {

// Edits (insertions, deletions, substitutions and swaps of two neighbours)
// that turn a into b.
inline std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t columns = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * columns);
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
  for (std::size_t i = 0; i <= a.size(); i++) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); j++) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); i++) {
    for (std::size_t j = 1; j <= b.size(); j++) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

// An option as written without its dashes and without "=VALUE".
inline std::string_view bare_option(std::string_view option) {
  option = option.substr(std::min(option.find_first_not_of('-'), option.size()));
  return option.substr(0, option.find('='));
}

}  // namespace nearest_detail

// The names of known that given most likely meant: the one name given
// begins when it begins only one, else the nearest within two edits
// (fewer edits than given has letters, so that "x" does not mean "o"),
// all of them when several are as near; none when nothing is close.
inline std::vector<std::string> nearest_names(std::string_view given,
                                              const std::vector<std::string>& known) {
  if (given.empty()) return {};
  std::vector<std::string> begun;
  for (const std::string& name : known) {
    if (name.starts_with(given)) begun.push_back(name);
  }
  if (begun.size() == 1) return begun;
  constexpr std::size_t most_edits = 2;
  std::size_t nearest = most_edits + 1;
  std::vector<std::string> found;
  for (const std::string& name : known) {
    const std::size_t edits = nearest_detail::edit_distance(given, name);
    if (edits >= given.size() || edits > nearest) continue;
    if (edits < nearest) found.clear();
    nearest = edits;
    found.push_back(name);
  }
  return found;
}

// The same for an option as typed ("--thread", "-threads", "--thred=2"),
// among long options ("--threads"): dashes and value aside.
inline std::vector<std::string> nearest_options(std::string_view given,
                                                const std::vector<std::string>& options) {
  std::vector<std::string> bare;
  for (const std::string& option : options) {
    bare.emplace_back(nearest_detail::bare_option(option));
  }
  std::vector<std::string> found = nearest_names(nearest_detail::bare_option(given), bare);
  for (std::string& name : found) name = "--" + name;
  return found;
}

// "a", "a or b", "a, b or c".
inline std::string either_of(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); i++) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}
