// The shared standard-error sentences and outcome reasons.
#include "report/vocabulary.hpp"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/hidden_controls.hpp"

namespace {
// text with every "{key}" of the three replaced by its value.
std::string filled(const char* text, const WorkUnit& unit) {
  // Has to be a named string that outlives fields, which keeps only the pointer from its c_str().
  const std::string length = std::to_string(file_length);
  const struct {
    const char* key;
    const char* value;
  } fields[] = {{"{unit}", unit.one}, {"{group}", unit.group}, {"{length}", length.c_str()}};
  std::string out;
  // One pass from left to right: at each position a key is swapped for its value, or one character
  // is copied. Values are not scanned again, and an unknown "{...}" stays as written. With
  // thread_unit, "no {unit} ran it" becomes "no thread ran it".
  for (const char* p = text; *p != '\0';) {
    bool replaced = false;
    for (const auto& field : fields) {
      const std::size_t size = std::strlen(field.key);
      // strncmp stops at the terminating zero, so a text that ends inside a key is not read past
      // its end.
      if (std::strncmp(p, field.key, size) == 0) {
        out += field.value;
        p += size;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += *p++;
  }
  return out;
}

std::string prefix(const char* program) { return std::string(program) + ": "; }
}  // namespace

std::string outcome_reason(test_id test, test_outcome outcome, const WorkUnit& unit) {
  // Both values index arrays below, so one past either end gets a plain word instead of a read
  // outside the table.
  if (test >= test_count || outcome >= outcome_count) return "unknown";
  return filled(test_words[test].reasons[outcome], unit);
}

// text must not be null and is read up to its terminating zero. Doubling the backslash keeps the
// result unambiguous: a real newline gives \n, while a name that holds a backslash and an n gives
// \\n.
std::string escaped(const char* text) {
  const std::string_view view(text);
  std::string out;
  auto hex = [&out](unsigned char c) {
    // Four characters and the terminating zero fit; taking c as unsigned keeps it to two hex
    // digits.
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", c);
    out += code;
  };
  for (std::size_t i = 0; i < view.size(); i++) {
    // Unsigned, since a plain char may be negative and bytes from 0x80 up would then pass the test
    // for below 0x20. Outside hidden controls, those bytes are copied unchanged, so ordinary UTF-8
    // names stay readable.
    const auto c = static_cast<unsigned char>(view[i]);
    if (const std::size_t length = hidden_control_length(view, i)) {
      // A C1 or bidirectional control, byte by byte: U+202E as \xE2\x80\xAE.
      for (std::size_t k = 0; k < length; k++) hex(static_cast<unsigned char>(view[i + k]));
      // The loop's own i++ steps over the last byte of the sequence.
      i += length - 1;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      hex(c);
    } else {
      out += view[i];
    }
  }
  return out;
}

std::string refused_here(const char* program) { return prefix(program) + "will not run here: "; }

std::string name_in_the_way_sentence(const char* program, const char* name, const char* what) {
  return refused_here(program) + "\"" + escaped(name) + "\" is " + what +
         ", where the run writes a regular file of its own. Nothing was changed; move it away "
         "and start again.";
}

std::string no_standard_descriptors_sentence(const char* program) {
  return prefix(program) +
         "will not run: standard input, output or error is closed and /dev/null cannot be "
         "opened in its place. Nothing was changed.";
}

std::string directory_busy_sentence(const char* program, const char* dir) {
  return prefix(program) + "another run is using this directory (" +
         (dir != nullptr ? escaped(dir) : std::string("the working directory")) +
         "). Nothing was changed; start again when it has finished.";
}

std::string unmeasured_sentence(const char* program, test_id test, const std::string& scope,
                                test_outcome outcome, const WorkUnit& unit) {
  // outcome_reason checks the range again for itself, so a test outside the table still gives a
  // whole sentence, with "unknown test" and "unknown".
  const char* name = test < test_count ? test_words[test].name : "unknown test";
  return prefix(program) + name + ", " + scope +
         ": the figures do not measure the disk: " + outcome_reason(test, outcome, unit);
}

// The caller passes the errno value it kept, because calls made in between could change errno.
std::string not_saved_sentence(const char* program, const std::string& path, int error) {
  return prefix(program) + "the results could not be saved in \"" + escaped(path.c_str()) +
         "\": " + std::strerror(error);
}
