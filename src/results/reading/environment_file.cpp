// Opens environment.json without following links or waiting on a FIFO, and
// checks every field before it is believed.
#include "results/reading/environment_file.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "results/model/concat.hpp"
#include "results/reading/bounded_file.hpp"
#include "results/reading/json_object.hpp"

namespace results {

namespace {

using Json = nlohmann::json;

// Ties a JSON key to the Environment member it fills, through a pointer to member. One loop in
// parse_environment can then check and store every text field, so a new one needs only a row in
// the table and no code.
struct TextField {
  const char* name;
  std::string Environment::*member;
};
constexpr TextField text_fields[] = {
    {"directory", &Environment::directory},
    {"filesystem", &Environment::filesystem},
    {"mount_source", &Environment::mount_source},
    {"mount_options", &Environment::mount_options},
    {"mount_point", &Environment::mount_point},
    {"device_model", &Environment::device_model},
    {"kernel", &Environment::kernel},
    {"cpu_model", &Environment::cpu_model},
    {"benchmark", &Environment::benchmark},
    {"banner", &Environment::banner},
    {"command_line", &Environment::command_line},
};

// The same pairing for whole numbers. The members are optional, so a count the file leaves out
// stays distinct from a count of 0.
struct CountField {
  const char* name;
  std::optional<std::uint64_t> Environment::*member;
  std::uint64_t limit;  // the largest believable value
};
// The limits are inclusive: "threads" accepts 128 and refuses 129, and "cpus" accepts up to
// 1048576. The lower bound for "threads" is not in the table but in the loop that reads it.
constexpr CountField count_fields[] = {
    {"free_bytes", &Environment::free_bytes, std::uint64_t{1} << 62},
    {"cpus", &Environment::cpus, 1u << 20},
    {"memory_bytes", &Environment::memory_bytes, std::uint64_t{1} << 62},
    {"threads", &Environment::threads, 128},
};

}  // namespace

std::optional<Environment> parse_environment(std::string_view text, std::string& problem) {
  // On failure parse_json_object has already put the reason in problem, so returning nothing is
  // enough here.
  std::optional<Json> parsed = parse_json_object(text, problem);
  if (!parsed) return std::nullopt;
  const Json& json = *parsed;
  Environment environment;
  for (const TextField& field : text_fields) {
    auto at = json.find(field.name);
    // A missing key and an explicit null are treated alike: the member keeps its default and the
    // rest of the file is still used.
    if (at == json.end() || at->is_null()) continue;
    if (!at->is_string()) {
      problem = concat({"\"", field.name, "\" is not a string"});
      return std::nullopt;
    }
    // Taken by reference, so an overlong string is measured and refused without being copied
    // first. The type check above must come before it, since get_ref throws on a value that is not
    // a string.
    const std::string& value = at->get_ref<const std::string&>();
    // Counts the bytes of the decoded string, after JSON escapes are resolved: 8192 pass, 8193 do
    // not. The message spells the limit out by hand, so it has to change along with the constant.
    if (value.size() > max_environment_field_bytes) {
      problem = concat({"\"", field.name, "\" is longer than 8 KiB"});
      return std::nullopt;
    }
    environment.*field.member = value;
  }
  for (const CountField& field : count_fields) {
    auto at = json.find(field.name);
    if (at == json.end() || at->is_null()) continue;
    // The type test has to come first: -1 and 4.0 are not unsigned numbers to the JSON library,
    // and get would convert them instead of refusing them. Comparing the member pointer singles
    // out "threads", for which 0 is refused as well; 0 passes for the other counts.
    if (!at->is_number_unsigned() || at->get<std::uint64_t>() > field.limit ||
        (field.member == &Environment::threads && at->get<std::uint64_t>() == 0)) {
      problem = concat({"\"", field.name, "\" is not a count in range"});
      return std::nullopt;
    }
    environment.*field.member = at->get<std::uint64_t>();
  }
  if (auto at = json.find("rotational"); at != json.end() && !at->is_null()) {
    if (!at->is_boolean()) {
      problem = "\"rotational\" is not true, false or null";
      return std::nullopt;
    }
    environment.rotational = at->get<bool>();
  }
  return environment;
}

std::optional<Environment> read_environment_file(const std::string& path, std::string& problem) {
  // Callers tell "no file" from "unusable file" by whether problem is empty, so text left from an
  // earlier call must not survive.
  problem.clear();
  BoundedFile file = read_bounded_file(path, max_environment_file_bytes, Links::refuse);
  switch (file.failure) {
    case BoundedFile::Failure::none:
      return parse_environment(file.text, problem);
    case BoundedFile::Failure::open:
      // No file is no environment, not a problem.
      if (file.error != ENOENT) problem = concat({"cannot open: ", std::strerror(file.error)});
      return std::nullopt;
    case BoundedFile::Failure::status:
    case BoundedFile::Failure::directory:
    case BoundedFile::Failure::not_regular:
      problem = "not a regular file";
      return std::nullopt;
    case BoundedFile::Failure::read:
      problem = concat({"cannot read: ", std::strerror(file.error)});
      return std::nullopt;
    case BoundedFile::Failure::too_large:
      problem = "larger than 64 KiB";
      return std::nullopt;
  }
  // Each enumerator returns inside the switch; this covers a value outside the enumeration.
  return std::nullopt;
}

}  // namespace results
