// A refusal and an environment's file, told the same way by both methods.
#include "comparing/messages.hpp"

#include <cstdlib>
#include <sstream>

#include "comparing/options.hpp"
#include "results/model/printable.hpp"
#include "results/reading/groups.hpp"
#include "results/writing/environment_json.hpp"

namespace compare {

namespace {
const char* current_program_name = compare_program_name;
}  // namespace

const char* program_name() { return current_program_name; }
// Only the pointer is kept, so the text must outlive every later message; a string literal does.
void set_program_name(const char* name) { current_program_name = name; }

int refused(std::ostream& err, const std::string& problem) {
  err << program_name() << ": " << problem << " (nothing was run)\n";
  // The code is handed back so that a caller can tell the problem and end with it in one
  // statement.
  return exit_refused;
}

void tell_team_size(std::ostream& err, std::optional<int> asked, int team) {
  // Silent when no count was asked for or the team matches it. Asked 8 with a team of 4, it tells
  // "--threads 8, but the team will have 4 threads".
  if (!asked || *asked == team) return;
  const char* limit = std::getenv("OMP_THREAD_LIMIT");
  err << program_name() << ": --threads " << *asked << ", but the team will have " << team
      << (team == 1 ? " thread" : " threads");
  if (limit != nullptr) err << " (OMP_THREAD_LIMIT=" << results::printable(limit) << ")";
  err << '\n';
}

bool write_environment(OutClaim& claim, const std::string& folder,
                       const results::Environment& environment, std::ostream& err) {
  std::ostringstream json;
  results::write_environment_json(json, environment);
  const std::string path = folder + "/" + results::environment_file_name;
  // Going through the claim records the file when it is new, so a later undo() removes it with the
  // rest.
  if (std::string problem = claim.write_file(path, json.str()); !problem.empty()) {
    err << program_name() << ": " << results::printable(path) << ": " << problem << '\n';
    return false;
  }
  return true;
}

}  // namespace compare
