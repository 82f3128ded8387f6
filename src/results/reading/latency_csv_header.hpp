// latency.csv's first line: the writer writes it, the reader wants it
// exactly (the bucket scheme itself is the model's, in histogram.hpp).
#pragma once

#include <string_view>

namespace results::latency {

inline constexpr std::string_view latency_csv_header =
    "directory,test,scope,call,batch,rounds,bucket,low_ns,high_ns,count,sum_ns";
// An MPI job's: each row's host last, empty for every process's calls.
inline constexpr std::string_view latency_csv_header_of_clients =
    "directory,test,scope,call,batch,rounds,bucket,low_ns,high_ns,count,sum_ns,host";

}  // namespace results::latency
