// RFC 4180 records read one at a time from a file's text, its header
// line, and the test and scope words the comparison's CSV files use:
// shared by the readers of blocks.csv and latency.csv.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "results/model/figure.hpp"

namespace results {

// RFC 4180 records, one at a time; a quoted field may hold line ends.
class CsvCursor {
 public:
  explicit CsvCursor(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  std::size_t line() const { return line_; }

  // The next record's fields, at most max_fields of them. False when its
  // quoting is broken or it has more fields; the rest of its line is
  // passed over then.
  bool next(std::vector<std::string>& fields, std::size_t max_fields) {
    fields.clear();
    bool ok = true;
    std::string field;
    const std::size_t n = text_.size();
    while (true) {
      field.clear();
      if (pos_ < n && text_[pos_] == '"') {
        pos_++;
        bool closed = false;
        while (pos_ < n) {
          const char c = text_[pos_++];
          if (c == '"') {
            if (pos_ < n && text_[pos_] == '"') {
              field += '"';
              pos_++;
              continue;
            }
            closed = true;
            break;
          }
          if (c == '\n') line_++;
          field += c;
        }
        ok = ok && closed;
      } else {
        while (pos_ < n && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r') {
          if (text_[pos_] == '"') ok = false;
          field += text_[pos_++];
        }
      }
      if (fields.size() < max_fields) {
        fields.push_back(field);
      } else {
        ok = false;
      }
      if (pos_ >= n) return ok;
      const char c = text_[pos_];
      if (c == ',') {
        pos_++;
        continue;
      }
      if (c == '\n' || (c == '\r' && pos_ + 1 < n && text_[pos_ + 1] == '\n')) {
        pos_ += c == '\n' ? 1 : 2;
        line_++;
        return ok;
      }
      // Text after a closing quote, or a lone carriage return.
      const std::size_t end = text_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? n : end + 1;
      line_++;
      return false;
    }
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// A CSV text's first line (without a carriage return before its line
// end) and the text after it.
inline std::pair<std::string_view, std::string_view> split_header(std::string_view text) {
  const std::size_t end = text.find('\n');
  std::string_view header = text.substr(0, end);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  return {header, text.substr(end == std::string_view::npos ? text.size() : end + 1)};
}

inline std::optional<Test> test_of(std::string_view word) {
  for (Test test : all_tests) {
    if (test_name(test) == word) return test;
  }
  return std::nullopt;
}

inline std::optional<Scope> scope_of(std::string_view word) {
  if (word == scope_name(Scope::single)) return Scope::single;
  if (word == scope_name(Scope::overall)) return Scope::overall;
  if (word == scope_name(Scope::one_client)) return Scope::one_client;
  if (word == scope_name(Scope::all_clients)) return Scope::all_clients;
  return std::nullopt;
}

}  // namespace results
