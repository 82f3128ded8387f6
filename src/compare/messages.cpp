// A refusal and an environment's file, told the same way by both methods.
#include "compare/messages.hpp"

#include <sstream>

#include "compare/comparison.hpp"
#include "results/model/printable.hpp"
#include "results/reading/groups.hpp"
#include "results/writing/environment_json.hpp"

namespace compare {

// Handing back the status lets a caller refuse in one statement, as main does. It must come before
// any run, or the message would be untrue.
int refused(std::ostream& err, const std::string& problem) {
  err << program_name << ": " << problem << " (nothing was run)\n";
  return exit_refused;
}

bool write_environment(OutClaim& claim, const std::string& folder,
                       const results::Environment& environment, std::ostream& err) {
  // The JSON is built whole in memory first, so that the file goes through the claim, which
  // records it when new and can take it away again in undo().
  std::ostringstream json;
  results::write_environment_json(json, environment);
  const std::string path = folder + "/" + results::environment_file_name;
  if (std::string problem = claim.write_file(path, json.str()); !problem.empty()) {
    err << program_name << ": " << results::printable(path) << ": " << problem << '\n';
    return false;
  }
  return true;
}

}  // namespace compare
