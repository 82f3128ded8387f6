// Test helpers: temporary directories, a posix_spawn runner with captured
// output, and a small CSV reader independent of the tool's writer.
#include "support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

// Runs the built tool as a child process and turns its text output into values a test can compare.
// run_tool passes the three standard streams through files; the captured text can then go to
// parse_csv, whose fields recovered_text unescapes, or to printed_numbers. The helpers keep no
// state between calls. POSIX leaves the declaration of environ to the program, and run_tool hands
// it on so that the child inherits this environment.
extern char** environ;

namespace results_test {

std::string fixture_path(const std::string& name) {
  return std::string(RESULTS_FIXTURES) + "/" + name;
}

// The file read is the one called name; as changes only the name the loader is given.
results::LoadedFile load_fixture(const std::string& name, const std::string& as) {
  return results::load_results_text(as.empty() ? name : as, read_file(fixture_path(name)));
}

std::optional<double> value_of(const results::ParsedReport& report, const results::FigureKey& key) {
  // The first figure with an equal key wins, so a later duplicate goes unseen.
  for (const auto& figure : report.figures) {
    if (figure.key == key) return figure.value;
  }
  return std::nullopt;
}

std::string all_reasons(const results::ParsedReport& report) {
  std::string text;
  for (const auto& d : report.diagnostics) text += std::to_string(d.line) + ": " + d.reason + "\n";
  return text;
}

ToolResult run_tool(const std::vector<std::string>& args, const std::string& input) {
  // Must outlive the child and both reads at the end, since the stream files lie in it.
  TempDir dir("results-test");
  std::string in = (dir.path() / "in").string();
  std::string out = (dir.path() / "out").string();
  std::string err = (dir.path() / "err").string();
  // The unnamed stream closes at the end of this statement, so the input is on disk before the
  // child opens it.
  std::ofstream(in, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> storage{RESULTS_TOOL};
  storage.insert(storage.end(), args.begin(), args.end());
  // These pointers refer into storage, which must not grow or change until the spawn; the list
  // ends in the null pointer that argv needs.
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  ToolResult result;
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, RESULTS_TOOL, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " RESULTS_TOOL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal leaves status at its initial -1.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes is one literal quote, so "a""b" gives a"b; this must be
      // tested before the closing quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        i++;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      // A record is stored only at its newline, and an empty line gives one record with one empty
      // field.
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field += c;
    }
  }
  return records;
}

std::string recovered_text(const std::string& field) {
  const std::string text = field.starts_with('\'') ? field.substr(1) : field;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end yields '\0' here, matches no escape and throws.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const auto hex = [&](std::size_t at) {
      return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]));
    };
    if (next == '\\' || next == 'n' || next == 't' || next == 'r') {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
      i++;
    } else if (next == 'x' && hex(i + 2) && hex(i + 3)) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      // With the loop's own step this passes all four characters: \x41 becomes A.
      i += 3;
    } else {
      throw std::runtime_error("not an escape the export writes: " + text.substr(i, 4));
    }
  }
  return out;
}

std::vector<double> printed_numbers(const std::string& report, const std::string& suffix) {
  std::vector<double> numbers;
  std::regex number("([-+0-9.e]+|inf|nan) +" +
                    std::regex_replace(suffix, std::regex(R"([.])"), R"(\.)"));
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // The search stops at a line's first match, so a line adds at most one number; strtod also
    // reads the inf and nan that the pattern admits.
    if (std::regex_search(line, match, number))
      numbers.push_back(std::strtod(match[1].str().c_str(), nullptr));
  }
  return numbers;
}

}  // namespace results_test
