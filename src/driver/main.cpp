// Entry point of the ulvane-yelb benchmark. Arguments are ignored.
#include "driver/run.hpp"

int main() { return run_benchmark(); }
