// Placeholder until the results tool's blocks writers are merged in.
#include "compare/blocks/blocks_output.hpp"

namespace compare::blocks {

bool write_outputs(const Outputs&, std::ostream&, std::ostream&) { return true; }

}  // namespace compare::blocks
