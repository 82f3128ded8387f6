// Entry point of the ulvane-yelb benchmark. Arguments are ignored, but for
// a lone --help or --version, answered before anything else is done.
#include <iostream>

#include "common/info_request.hpp"
#include "driver/run.hpp"
#include "report/usage.hpp"

int main(int argc, char** argv) {
  if (const info_request asked = requested_info(argc, argv); asked != info_request::none) {
    return answer_info_request(asked, usage_of::benchmark, std::cout, std::cerr);
  }
  return run_benchmark();
}
