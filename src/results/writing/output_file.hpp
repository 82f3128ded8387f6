// Where the results tool's outputs go (-o, --svg, --stats-csv): standard
// output, or a regular file that is created or replaced; never through a
// symbolic link at the name, never into a FIFO, a device or a directory.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace results {

// Runs write on standard output when name is empty, else on the file at
// name, opened as above and emptied only once it is known to be a regular
// file. True when everything was written; otherwise tells err why, as
// "PROGRAM: cannot write NAME: REASON" (the name escaped), and is false.
bool write_output(const std::string& name, std::ostream& err, std::string_view program,
                  const std::function<void(std::ostream&)>& write);

}  // namespace results
