// What every process sends to process 0, the only one that reports.
#pragma once

#include <mpi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mpi/span_record.hpp"

// Every process's record, in rank order, on process 0; empty elsewhere.
std::vector<SpanRecord> gather_records(MPI_Comm comm, const SpanRecord& own);

// Every process's host name, in rank order, on process 0 (empty
// elsewhere), each cut to printable characters without spaces.
std::vector<std::string> gather_host_names(MPI_Comm comm);

// Every process's text (a problem it found, or nothing), in rank order, on
// process 0; each cut to a bounded length.
std::vector<std::optional<std::string>> gather_texts(MPI_Comm comm,
                                                     const std::optional<std::string>& own);

// The same, the gather waited for by wait (false: given up, and nothing
// is returned), so that a caller can wait without spinning.
using RequestWait = std::function<bool(MPI_Request&)>;
std::vector<std::optional<std::string>> gather_texts(MPI_Comm comm,
                                                     const std::optional<std::string>& own,
                                                     const RequestWait& wait);
