// What both comparison methods tell in the same words: the program's name,
// a refusal, and a directory's environment written into its output folder.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "comparing/out_claim.hpp"
#include "results/model/environment.hpp"

namespace compare {

inline constexpr const char* compare_program_name = "ulvane-yelb-compare";
// The name every message begins with: ulvane-yelb-compare's, unless the
// program that compares (the MPI program) set its own first.
const char* program_name();
void set_program_name(const char* name);

// Tells the refusal on err, saying nothing was run; returns exit_refused.
int refused(std::ostream& err, const std::string& problem);

// Tells on err, when --threads asked for a team (asked) that will not be
// the team run (team: OMP_THREAD_LIMIT holds it lower), what will run.
void tell_team_size(std::ostream& err, std::optional<int> asked, int team);

// Writes folder/environment.json through the claim. False, with the path
// and the reason told on err, when it could not be written.
bool write_environment(OutClaim& claim, const std::string& folder,
                       const results::Environment& environment, std::ostream& err);

}  // namespace compare
