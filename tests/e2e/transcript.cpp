// Template matching of report lines.
#include "transcript.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

// Length of a %g token at the start of text, 0 if there is none.
std::size_t double_token(const char* text) {
  // These words are taken at their exact printed length, because strtod would also accept longer
  // forms such as "nan(...)".
  if (std::strncmp(text, "inf", 3) == 0) return 3;
  if (std::strncmp(text, "-inf", 4) == 0) return 4;
  if (std::strncmp(text, "nan", 3) == 0) return 3;
  if (std::strncmp(text, "-nan", 4) == 0) return 4;
  char* end = nullptr;
  // When strtod finds no number, end stays at text and the length is 0. It also takes leading
  // spaces and hexadecimal, which canonical rejects afterwards.
  std::strtod(text, &end);
  return static_cast<std::size_t>(end - text);
}

bool canonical(const std::string& token) {
  char printed[64];
  // Printing the value again must give the same characters, so "4.19430" fails because %g prints
  // "4.1943".
  std::snprintf(printed, sizeof printed, "%g", std::strtod(token.c_str(), nullptr));
  return token == printed;
}

}  // namespace

bool match_template(const std::string& pattern, const std::string& text,
                    std::vector<double>& values) {
  values.clear();
  std::size_t t = 0;
  // "Thread:@ spent # Secs." on "Thread:3 spent 0.25 Secs." gives 3 and 0.25. The number after #
  // is read as far as it goes, so a template must not put a digit or a full stop right behind it.
  for (std::size_t p = 0; p < pattern.size(); p++) {
    const char c = pattern[p];
    if (c == '#') {
      const std::size_t length = double_token(text.c_str() + t);
      if (length == 0) return false;
      const std::string token = text.substr(t, length);
      if (!canonical(token)) return false;
      values.push_back(std::strtod(token.c_str(), nullptr));
      t += length;
    } else if (c == '@') {
      std::size_t length = 0;
      while (t + length < text.size() && text[t + length] >= '0' && text[t + length] <= '9')
        length++;
      // "0" and "12" pass, "07" and a signed number do not.
      if (length == 0 || (length > 1 && text[t] == '0')) return false;
      values.push_back(std::strtod(text.substr(t, length).c_str(), nullptr));
      t += length;
    } else {
      if (t >= text.size() || text[t] != c) return false;
      t++;
    }
  }
  // Text left over after the template is no match.
  return t == text.size();
}

Transcript::Transcript(std::string name, std::vector<std::string> lines)
    : name_(std::move(name)), lines_(std::move(lines)) {}

// Always throws, so callers can go on to use the current line after their check. Positions count
// from 0 and are reported from 1.
void Transcript::fail(const std::string& expected) const {
  const std::string actual = pos_ < lines_.size() ? "\"" + lines_[pos_] + "\"" : "end of text";
  throw Mismatch(name_ + " line " + std::to_string(pos_ + 1) + ": expected \"" + expected +
                 "\", got " + actual);
}

void Transcript::line(const std::string& text) {
  if (pos_ >= lines_.size() || lines_[pos_] != text) fail(text);
  pos_++;
}

std::vector<double> Transcript::numbers(const std::string& pattern) {
  std::vector<double> values;
  if (pos_ >= lines_.size() || !match_template(pattern, lines_[pos_], values)) fail(pattern);
  // Reached only after a match, so a failed read leaves the position unchanged.
  pos_++;
  return values;
}

bool Transcript::next_matches(const std::string& pattern) const {
  std::vector<double> values;
  // The end of the text simply gives false here, where peek_numbers throws.
  return pos_ < lines_.size() && match_template(pattern, lines_[pos_], values);
}

std::vector<double> Transcript::peek_numbers(const std::string& pattern) const {
  std::vector<double> values;
  if (pos_ >= lines_.size() || !match_template(pattern, lines_[pos_], values)) fail(pattern);
  return values;
}

void Transcript::finished() const {
  if (pos_ != lines_.size()) fail("end of text");
}

}  // namespace e2e
