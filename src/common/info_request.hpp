// The one question a program that ignores its arguments still answers: a
// lone --help or --version, read before any start-up step so that asking
// creates nothing.
#pragma once

#include <string_view>

enum class info_request { none, help, version };

// What the command line asks for: help or version when it is the only
// argument, else none (the arguments are then ignored, as always).
inline info_request requested_info(int argc, const char* const* argv) {
  if (argc != 2 || argv[1] == nullptr) return info_request::none;
  const std::string_view argument = argv[1];
  if (argument == "--help") return info_request::help;
  if (argument == "--version") return info_request::version;
  return info_request::none;
}
