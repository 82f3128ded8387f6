// The usage errors of the two programs that parse their command line with
// CLI11 (ulvane-yelb-results, ulvane-yelb-compare), told in their own
// words on one line: "PROGRAM: what is wrong (see --help)", with the
// nearest option or value where one is close. Header-only, for the
// programs' mains, which link CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "common/nearest_name.hpp"
#include "results/model/printable.hpp"

namespace results {

inline constexpr int exit_usage = 2;

// The long options app knows ("--threads"), in the order they were added.
inline std::vector<std::string> long_options(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// ", did you mean X?" for the nearest of candidates, or nothing.
inline std::string did_you_mean(const std::vector<std::string>& candidates) {
  if (candidates.empty()) return "";
  return ", did you mean " + either_of(candidates) + "?";
}

// A check that the value is one of choices, whose refusal names them and
// the nearest: "--order: interleave is not one of interleaved, sequential,
// did you mean interleaved?" (CLI11 puts the option's name in front).
inline CLI::Validator one_of(std::vector<std::string> choices) {
  return CLI::Validator(
      [choices](std::string& value) -> std::string {
        for (const std::string& choice : choices) {
          if (value == choice) return "";
        }
        std::string list;
        for (std::size_t i = 0; i < choices.size(); i++) list += (i > 0 ? ", " : "") + choices[i];
        return printable(value) + " is not one of " + list +
               did_you_mean(nearest_names(value, choices));
      },
      "CHOICE");
}

namespace usage_detail {

// An argument CLI11 matched to nothing: an unknown option, with the
// nearest known one, or a word beyond what the positionals take.
inline std::string unexpected(const CLI::App& app) {
  const std::vector<std::string> left = app.remaining();
  if (left.empty()) return "unexpected argument";
  const std::string& first = left.front();
  if (first.size() > 1 && first[0] == '-') {
    const std::string option = first.substr(0, first.find('='));
    return "unknown option " + printable(option) +
           did_you_mean(nearest_options(option, long_options(app)));
  }
  return "unexpected argument " + printable(first);
}

// A required option or positional that was not given.
inline std::string missing(const CLI::App& app, const CLI::ParseError& error) {
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_required() || option->count() > 0) continue;
    if (!option->nonpositional()) return "no " + option->get_name() + " given";
    return option->get_name() + " must be given";
  }
  return error.what();
}

// Two options given together that exclude each other.
inline std::string excluded(const CLI::App& app, const CLI::ParseError& error) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0) continue;
    for (const CLI::Option* other : option->get_excludes()) {
      if (other->count() > 0) {
        return option->get_name() + " and " + other->get_name() + " cannot be given together";
      }
    }
  }
  return error.what();
}

// An option given without the value it takes ("--threads" last), or a
// flag given a value: CLI11 names the option before a colon.
inline std::string mismatch(const CLI::App& app, const CLI::ParseError& error) {
  const std::string text = error.what();
  const std::string name = text.substr(0, text.find(':'));
  for (const CLI::Option* option : app.get_options()) {
    if (!option->nonpositional() || option->get_name() != name) continue;
    if (option->get_type_size_max() == 0) return name + " takes no value";
    // The type's name without the checks CLI11 appends ("T:COUNT").
    const std::string type = option->get_type_name();
    return name + " needs a value (" + type.substr(0, type.find(':')) + ")";
  }
  return text;
}

}  // namespace usage_detail

// What is wrong with the command line, in the program's words (without
// its name).
inline std::string usage_problem(const CLI::App& app, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return usage_detail::unexpected(app);
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return usage_detail::missing(app, error);
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) return usage_detail::excluded(app, error);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return usage_detail::mismatch(app, error);
  return printable(error.what());
}

// Tells a usage problem on err: "program: problem (see --help)"; returns
// exit_usage.
inline int usage_error(std::ostream& err, const char* program, const std::string& problem) {
  err << program << ": " << problem << " (see --help)\n";
  return exit_usage;
}

// Ends a parse that CLI11 stopped: --help or --version answered by CLI11
// (status 0), anything else told as a usage error (exit_usage).
inline int end_parse(const CLI::App& app, const CLI::ParseError& error, const char* program,
                     std::ostream& err) {
  if (dynamic_cast<const CLI::Success*>(&error)) return app.exit(error);
  return usage_error(err, program, usage_problem(app, error));
}

}  // namespace results
