// Reads a report line by line against expected text. Expected lines are
// templates: '#' stands for a double printed in %g form and '@' for a
// decimal integer; everything else must match exactly. Any difference
// throws Mismatch naming the sink, the line number and both texts.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

struct Mismatch : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Transcript {
 public:
  Transcript(std::string name, std::vector<std::string> lines);

  // Consumes one line equal to text.
  void line(const std::string& text);
  // Consumes one empty line.
  void blank() { line(""); }
  // Consumes one line matching the template; returns the numbers in order.
  std::vector<double> numbers(const std::string& pattern);
  // Whether the next line matches the template (nothing is consumed).
  bool next_matches(const std::string& pattern) const;
  // The numbers of the next line, which must match; nothing is consumed.
  std::vector<double> peek_numbers(const std::string& pattern) const;
  // Throws unless every line has been consumed.
  void finished() const;

  std::size_t position() const { return pos_; }
  const std::string& name() const { return name_; }

 private:
  [[noreturn]] void fail(const std::string& expected) const;

  std::string name_;
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
};

// Matches text against a template; on success fills values and returns true.
// A number must be printed exactly as %g prints its value.
bool match_template(const std::string& pattern, const std::string& text,
                    std::vector<double>& values);

}  // namespace e2e
