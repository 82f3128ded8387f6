// Environment fields to JSON, in the order of the struct.
#include "results/writing/environment_json.hpp"

#include "results/writing/json_text.hpp"

namespace results {

// No environment gives JSON null, not an object of empty fields.
nlohmann::ordered_json environment_object(const Environment* e) {
  using Json = nlohmann::ordered_json;
  if (e == nullptr) return nullptr;
  // Tests whether a value is present, not what it is: a known false or 0 stays false or 0, and
  // only an unknown one becomes null.
  auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  // ordered_json keeps the order of insertion, so the assignments below set the order in the
  // output.
  Json object;
  object["directory"] = e->directory;
  object["filesystem"] = e->filesystem;
  object["mount_source"] = e->mount_source;
  object["mount_options"] = e->mount_options;
  object["mount_point"] = e->mount_point;
  object["device_model"] = e->device_model;
  object["rotational"] = optional(e->rotational);
  object["free_bytes"] = optional(e->free_bytes);
  object["kernel"] = e->kernel;
  object["cpu_model"] = e->cpu_model;
  object["cpus"] = optional(e->cpus);
  object["memory_bytes"] = optional(e->memory_bytes);
  object["threads"] = optional(e->threads);
  object["benchmark"] = e->benchmark;
  object["banner"] = e->banner;
  object["command_line"] = e->command_line;
  return object;
}

void write_environment_json(std::ostream& out, const Environment& environment) {
  // The replace handler matters because dump() throws on invalid UTF-8 by default. The escaping
  // works on the finished text, after the dump.
  out << terminal_safe_json(
             environment_object(&environment)
                 .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
      << '\n';
}

}  // namespace results
